#pragma once
// File downloads with several in flight at once. When the connection is done
// with one, the next queued one starts right away on the network thread (the
// finished one's last bytes still go to disk), so a long run of small files is
// paced by the network, not by frames or thread hand-offs. The owner (main thread) adds jobs
// and once per frame takes what happened since the last call.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

class ParallelDownloads final {
public:
    struct Job {
        uint64_t id = 0;  // the owner's, unique per job; reported back with every event
        std::string url;
        std::string path;        // created or overwritten, or continued with rangeFrom
        int64_t rangeFrom = -1;  // >= 0 resumes a partial file from that byte
        int64_t expectedBytes = -1;  // size hint, -1 unknown: big files are read in bigger pieces
        int64_t maxBytes = 0;        // the most the file may reach; past it the job fails (0: no limit)
    };
    // Every job keeps the CRC-32 of its file as it is written (Event::fileCrc32).

    struct Event {
        enum class Kind { Started, Ended } kind = Kind::Started;
        uint64_t id = 0;
        // Ended only:
        engine::net::HttpError error = engine::net::HttpError::None;
        int32_t status = 0;  // HTTP status, 0 when no answer came
        std::string errorText;
        // Of the whole file, when the job wrote it from its first byte.
        std::optional<uint32_t> fileCrc32;
        bool succeeded() const { return error == engine::net::HttpError::None; }
    };

    // window: how many transfers may be on the network at once (at least 1).
    // Jobs only waiting for the disk do not count, up to four windows in all.
    explicit ParallelDownloads(size_t window);
    // Cancels everything still queued or running, without events.
    ~ParallelDownloads();
    ParallelDownloads(const ParallelDownloads&) = delete;
    ParallelDownloads& operator=(const ParallelDownloads&) = delete;

    void Add(Job job);
    // Started and ended jobs since the last call, in the order they happened.
    std::vector<Event> TakeEvents();
    // Blocks until an end is there to take (true) or `until` (false).
    bool WaitForAnEnd(std::chrono::steady_clock::time_point until) const;
    // Body bytes received so far by each running job.
    void ForEachRunning(const std::function<void(uint64_t id, int64_t bytes)>& visit) const;
    // Stops a queued or running job; it then ends as cancelled.
    void Cancel(uint64_t id);
    // Drops every queued job and stops every running one, without events.
    // Jobs added later run as usual.
    void CancelAll();

    struct State;  // shared with the completion callbacks; opaque

private:
    std::shared_ptr<State> _state;
};
