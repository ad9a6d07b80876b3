/*
 * Feeds timed touches to Input as if fingers had made them. Parse turns JSON text into touches,
 * Queue gives each an absolute due time, and Insert keeps the queue in due order. Advance, meant
 * to run once per frame, takes what is due, checks it against the fingers in the down map and
 * hands Input one complete list. The static methods share one State fetched through Services, and
 * Advance alone writes the down map, so a queued touch changes no finger before then.
 */
#include "engine/events/scripted_touches.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/log.h"
#include "engine/services.h"
#include "engine/time.h"

namespace engine {
namespace {

struct Due {
    double at = 0;
    ScriptedTouch touch;
};
struct Finger {
    glm::vec2 position{0.0f};
};
struct State {
    std::vector<Due> queue;  // in due order (stable for equal times)
    std::map<int32_t, Finger> down;
    bool reported = false;  // the last frame's touches came from here
};
State& S() { return Services::Current().Get<State>(); }

// upper_bound places a new entry after those with the same time, so a Down followed by an Up in
// one frame keeps that order.
void Insert(double at, const ScriptedTouch& t) {
    auto& q = S().queue;
    const auto pos = std::upper_bound(q.begin(), q.end(), at, [](double a, const Due& d) { return a < d.at; });
    q.insert(pos, Due{at, t});
}

std::optional<TouchPhase> PhaseOf(std::string_view name) {
    if (name == "down") return TouchPhase::Began;
    if (name == "move") return TouchPhase::Moved;
    if (name == "up") return TouchPhase::Ended;
    if (name == "cancel") return TouchPhase::Canceled;
    return std::nullopt;
}

// Returns false so that a reader can record the message and fail in one expression; with a null
// error the message is dropped.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// An absent optional field succeeds and leaves out untouched, so the caller must set the default
// first.
bool ReadNumber(const rapidjson::Value& o, const char* key, double& out, bool required, std::string* error, size_t i) {
    const auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return !required || Fail(error, "touch " + std::to_string(i) + ": no \"" + key + "\"");
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()))
        return Fail(error, "touch " + std::to_string(i) + ": \"" + key + "\" is not a finite number");
    out = it->value.GetDouble();
    return true;
}

// Numbers stay doubles until the range checks pass, so the cast to int32_t cannot overflow and a
// finger of 1.5 is refused instead of cut to 1. On failure t is left unchanged.
bool ReadTouch(const rapidjson::Value& o, size_t i, ScriptedTouch& t, std::string* error) {
    if (!o.IsObject()) return Fail(error, "touch " + std::to_string(i) + " is not an object");
    double time = 0, finger = 0, x = 0, y = 0;
    if (!ReadNumber(o, "time", time, true, error, i) || !ReadNumber(o, "finger", finger, false, error, i) ||
        !ReadNumber(o, "x", x, true, error, i) || !ReadNumber(o, "y", y, true, error, i))
        return false;
    if (time < 0 || time > ScriptedTouches::kMaxTime)
        return Fail(error, "touch " + std::to_string(i) + ": time out of range");
    if (finger < 0 || finger > 63 || finger != std::floor(finger))
        return Fail(error, "touch " + std::to_string(i) + ": finger must be an integer 0..63");
    const auto phase = o.FindMember("phase");
    const auto parsed = phase != o.MemberEnd() && phase->value.IsString()
                            ? PhaseOf(std::string_view(phase->value.GetString(), phase->value.GetStringLength()))
                            : std::nullopt;
    if (!parsed) return Fail(error, "touch " + std::to_string(i) + ": phase must be down, move, up or cancel");
    t = ScriptedTouch{float(time), int32_t(finger), *parsed, glm::vec2(float(x), float(y))};
    return true;
}

}  // namespace

void ScriptedTouches::Queue(const std::vector<ScriptedTouch>& touches) {
    // Read once, so the whole list shares one base: at 20 s, entries of 0 and 0.5 fall due at 20
    // and 20.5.
    const double now = Time::unscaledTimeAsDouble();
    for (const ScriptedTouch& t : touches) {
        if (t.phase == TouchPhase::Stationary || !std::isfinite(t.time) || t.time < 0) {
            Log::Error("[ScriptedTouches] A touch needs a phase of down, move, up or cancel and a time >= 0");
            continue;
        }
        Insert(now + t.time, t);
    }
}

void ScriptedTouches::Down(int32_t id, const glm::vec2& p) { Queue({{0.0f, id, TouchPhase::Began, p}}); }
void ScriptedTouches::Move(int32_t id, const glm::vec2& p) { Queue({{0.0f, id, TouchPhase::Moved, p}}); }
void ScriptedTouches::Up(int32_t id, const glm::vec2& p) { Queue({{0.0f, id, TouchPhase::Ended, p}}); }
void ScriptedTouches::Up(int32_t id) {
    const auto it = S().down.find(id);
    Up(id, it != S().down.end() ? it->second.position : glm::vec2(0.0f));
}

std::optional<std::vector<ScriptedTouch>> ScriptedTouches::Parse(std::string_view json, std::string* error) {
    if (json.size() > kMaxTextBytes) return Fail(error, "the touch list is larger than 1 MiB"), std::nullopt;
    rapidjson::Document doc;
    // Iterative: deep nesting in a damaged file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) return Fail(error, "the touch list is not valid JSON"), std::nullopt;
    if (!doc.IsArray()) return Fail(error, "the touch list is not a JSON array"), std::nullopt;
    if (doc.Size() > kMaxTouches) return Fail(error, "the touch list has more than 10000 touches"), std::nullopt;
    std::vector<ScriptedTouch> out(doc.Size());
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i)
        if (!ReadTouch(doc[i], i, out[i], error)) return std::nullopt;
    return out;
}

bool ScriptedTouches::QueueFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("[ScriptedTouches] Cannot read " + path);
        return false;
    }
    // One byte more than the limit: a larger file fills the buffer and Parse refuses it by size,
    // where an exact buffer would pass on a cut-off list.
    std::string text(kMaxTextBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    std::string error;
    const auto touches = Parse(text, &error);
    if (!touches) {
        Log::Error("[ScriptedTouches] " + path + ": " + error);
        return false;
    }
    Queue(*touches);
    return true;
}

int32_t ScriptedTouches::pending() { return int32_t(S().queue.size()); }
int32_t ScriptedTouches::fingersDown() { return int32_t(S().down.size()); }

void ScriptedTouches::Advance() {
    State& s = S();
    // With nothing left to play, one empty list clears the touches set earlier; after that Input
    // is not written until something is queued.
    if (s.queue.empty() && s.down.empty()) {
        if (s.reported) Input::SetTouches({});
        s.reported = false;
        return;
    }
    // The added microsecond keeps rounding from delaying a touch by a frame.
    const double now = Time::unscaledTimeAsDouble() + 1e-6;
    std::map<int32_t, Touch> changed;
    for (auto it = s.queue.begin(); it != s.queue.end() && it->at <= now;) {
        const ScriptedTouch& t = it->touch;
        // Down, move and up queued together for finger 0 come out as Began, Moved and Ended in
        // three successive calls, while due entries of other fingers still go out now.
        if (changed.count(t.fingerId)) {  // one phase per finger and frame: the rest waits
            ++it;
            continue;
        }
        const auto held = s.down.find(t.fingerId);
        if (t.phase != TouchPhase::Began && held == s.down.end()) {
            Log::Error("[ScriptedTouches] Finger " + std::to_string(t.fingerId) + " moved or lifted while not down");
        } else {
            // The delta runs from the last reported position: held at (10, 20) and moved to (15,
            // 20) gives (5, 0). A finger just going down gives zero.
            const glm::vec2 last = held != s.down.end() ? held->second.position : t.position;
            changed[t.fingerId] = Touch{t.fingerId, t.position, t.position - last, t.phase};
        }
        // Refused entries are removed too, or they would log again every frame. t refers into the
        // queue and must not be used after this.
        it = s.queue.erase(it);
    }
    std::vector<Touch> frame;
    for (auto& [id, finger] : s.down)
        if (!changed.count(id)) frame.push_back(Touch{id, finger.position, glm::vec2(0.0f), TouchPhase::Stationary});
    for (auto& [id, touch] : changed) {
        frame.push_back(touch);
        // A lifted finger is still in this frame's list, but leaves the down map so that the next
        // frame does not report it as Stationary.
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) s.down.erase(id);
        else s.down[id].position = touch.position;
    }
    std::sort(frame.begin(), frame.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    if (!frame.empty() || s.reported) Input::SetTouches(std::move(frame));
    s.reported = true;
}

}  // namespace engine
