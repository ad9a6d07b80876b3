#pragma once
// Misbehaviour on purpose, for tests: per URL path pattern, how the content
// server spoils its answer. Thread-safe; rules are matched in the order added.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace serve {

struct Fault {
    std::chrono::milliseconds delay{0};         // wait before answering
    int status = 0;                             // answer this status (short text body) instead
    bool ignoreRange = false;                   // answer 200 with the whole file even when a range is asked
    bool wrongBytes = false;                    // right length, every byte inverted
    int64_t dropAfter = -1;                     // close the connection after this many body bytes
    int64_t stallAfter = -1;                    // send this many body bytes, then hold
    std::chrono::milliseconds stallFor{60000};  // how long a stall holds before the connection is closed
    int times = -1;                             // applies to this many requests, then is gone (-1: always)
    // Attacks on the client's limits:
    bool endless = false;                  // the body goes on without end after the file (chunked)
    std::chrono::milliseconds trickle{0};  // one body byte per this long
    bool redirectHttp = false;             // answer 302 to the same host and path over plain http

    // "delay=MS,status=CODE,ignore-range,wrong-bytes,drop=BYTES,stall=BYTES,stall-for=MS,times=N,
    //  endless,trickle=MS,redirect-http".
    static std::optional<Fault> Parse(const std::string& text, std::string& error);
    std::string Describe() const;
};

class FaultRules {
public:
    // "PATTERN:RULES" (the last ":" separates them). PATTERN is a shell glob
    // (fnmatch, "*" also matches "/") over the URL path with its leading "/".
    bool Add(const std::string& rule, std::string& error);
    void Add(std::string pattern, Fault fault);
    void Clear();
    // The first rule matching path, counting one use of it.
    std::optional<Fault> Take(const std::string& path);
    std::vector<std::string> Describe() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Fault>> rules_;
};

}  // namespace serve
