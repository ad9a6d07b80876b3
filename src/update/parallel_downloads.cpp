#include "update/parallel_downloads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

using engine::net::HttpClient;
using engine::net::HttpError;
using engine::net::HttpRequestPtr;

// Jobs move queued -> starting (being handed to the network thread, no request
// yet) -> running -> ended. A job can end while still "starting" (a refused
// hand-over ends at once), hence endedWhileStarting. A starting or running job
// whose connection is done with it is "received": it leaves the window (its
// last bytes and its end are the disk thread's), so the next one starts from
// the network thread at once instead of after two thread hand-offs.
struct ParallelDownloads::State {
    mutable std::mutex mutex;
    size_t window = 1;
    std::set<uint64_t> received;  // of starting or running, out of the window
    uint64_t generation = 0;  // CancelAll starts a new one; older jobs report nothing
    std::deque<Job> queued;
    std::set<uint64_t> starting;
    std::set<uint64_t> endedWhileStarting;
    std::set<uint64_t> cancelWhenStarted;
    std::map<uint64_t, HttpRequestPtr> running;
    std::vector<Event> events;
    std::condition_variable ended;  // an Ended event was added
};

namespace {

using State = ParallelDownloads::State;

// Large reads keep the network thread's per-chunk work (callbacks, hand-offs
// to the disk thread) small beside the bytes of big files; small files keep
// the library's default, cheaper to set up.
constexpr size_t kReceiveBufferSize = 256 * 1024;

// Received jobs still wait for the disk with their file open: at most this many
// windows of jobs are open at once, however far the network runs ahead.
constexpr size_t kOpenWindows = 4;

void Pump(const std::shared_ptr<State>& s);

void OnEnded(const std::shared_ptr<State>& s, uint64_t id, uint64_t generation,
             const engine::net::HttpOutcome& outcome) {
    {
        std::lock_guard lock(s->mutex);
        s->received.erase(id);
        if (s->running.erase(id) == 0) s->endedWhileStarting.insert(id);
        if (generation == s->generation) {
            ParallelDownloads::Event event;
            event.kind = ParallelDownloads::Event::Kind::Ended;
            event.id = id;
            event.error = outcome.error;
            event.status = outcome.status;
            event.errorText = outcome.errorText;
            event.fileCrc32 = outcome.fileCrc32;
            s->events.push_back(std::move(event));
        }
    }
    s->ended.notify_all();
    Pump(s);
}

void OnReceived(const std::shared_ptr<State>& s, uint64_t id) {
    {
        std::lock_guard lock(s->mutex);
        if (!s->running.count(id) && !s->starting.count(id)) return;
        s->received.insert(id);
    }
    Pump(s);
}

bool HasRoom(const State& s) {
    const size_t open = s.running.size() + s.starting.size();
    return open - s.received.size() < s.window && open < s.window * kOpenWindows;
}

// Starts queued jobs while the window has room. Re-entered on the same thread
// (a refused hand-over ends inside Download), it leaves the work to the outer call.
void Pump(const std::shared_ptr<State>& s) {
    static thread_local int depth = 0;
    if (depth > 0) return;
    struct Guard {
        Guard() { ++depth; }
        ~Guard() { --depth; }
    } guard;

    for (;;) {
        ParallelDownloads::Job job;
        uint64_t generation = 0;
        {
            std::lock_guard lock(s->mutex);
            if (s->queued.empty() || !HasRoom(*s)) return;
            job = std::move(s->queued.front());
            s->queued.pop_front();
            generation = s->generation;
            s->starting.insert(job.id);
            ParallelDownloads::Event event;
            event.id = job.id;
            s->events.push_back(std::move(event));
        }
        engine::net::RequestOptions options;
        options.rangeFrom = job.rangeFrom;
        options.fileCrc32 = true;
        options.maxBytes = job.maxBytes;
        if (job.expectedBytes > static_cast<int64_t>(kReceiveBufferSize))
            options.receiveBufferSize = kReceiveBufferSize;
        options.onDone = [weak = std::weak_ptr<State>(s), id = job.id, generation](
                             const engine::net::HttpOutcome& outcome) {
            if (auto state = weak.lock()) OnEnded(state, id, generation, outcome);
        };
        options.onReceived = [weak = std::weak_ptr<State>(s), id = job.id] {
            if (auto state = weak.lock()) OnReceived(state, id);
        };
        HttpRequestPtr request = HttpClient::Download(job.url, job.path, options);
        bool cancel = false;
        {
            std::lock_guard lock(s->mutex);
            s->starting.erase(job.id);
            const bool askedToCancel = s->cancelWhenStarted.erase(job.id) > 0;
            if (s->endedWhileStarting.erase(job.id) == 0) {
                s->running[job.id] = request;
                cancel = askedToCancel || generation != s->generation;
            }
        }
        if (cancel) request->Cancel();
    }
}

}  // namespace

ParallelDownloads::ParallelDownloads(size_t window) : _state(std::make_shared<State>()) {
    _state->window = std::max<size_t>(1, window);
}

ParallelDownloads::~ParallelDownloads() { CancelAll(); }

void ParallelDownloads::Add(Job job) {
    {
        std::lock_guard lock(_state->mutex);
        _state->queued.push_back(std::move(job));
    }
    Pump(_state);
}

std::vector<ParallelDownloads::Event> ParallelDownloads::TakeEvents() {
    std::lock_guard lock(_state->mutex);
    std::vector<Event> events;
    events.swap(_state->events);
    return events;
}

bool ParallelDownloads::WaitForAnEnd(std::chrono::steady_clock::time_point until) const {
    std::unique_lock lock(_state->mutex);
    return _state->ended.wait_until(lock, until, [this] {
        return std::any_of(_state->events.begin(), _state->events.end(),
                           [](const Event& event) { return event.kind == Event::Kind::Ended; });
    });
}

void ParallelDownloads::ForEachRunning(const std::function<void(uint64_t, int64_t)>& visit) const {
    std::lock_guard lock(_state->mutex);
    for (const auto& [id, request] : _state->running) visit(id, request->downloadedBytes());
}

void ParallelDownloads::Cancel(uint64_t id) {
    HttpRequestPtr request;
    {
        std::lock_guard lock(_state->mutex);
        auto queued = std::find_if(_state->queued.begin(), _state->queued.end(),
                                   [id](const Job& job) { return job.id == id; });
        if (queued != _state->queued.end()) {
            _state->queued.erase(queued);
            Event event;
            event.kind = Event::Kind::Ended;
            event.id = id;
            event.error = HttpError::Cancelled;
            event.errorText = "Cancelled";
            _state->events.push_back(std::move(event));
            return;
        }
        if (_state->starting.count(id)) {
            _state->cancelWhenStarted.insert(id);
            return;
        }
        auto running = _state->running.find(id);
        if (running == _state->running.end()) return;
        request = running->second;
    }
    request->Cancel();  // outside the lock: the end is reported through it
}

void ParallelDownloads::CancelAll() {
    std::vector<HttpRequestPtr> requests;
    {
        std::lock_guard lock(_state->mutex);
        ++_state->generation;  // jobs still being handed over cancel themselves
        _state->queued.clear();
        _state->events.clear();
        for (const auto& [id, request] : _state->running) requests.push_back(request);
    }
    for (const auto& request : requests) request->Cancel();
}
