#pragma once
// Waiting helpers for requests that finish on the network thread.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/net/http_client.h"

namespace net_test {

// Polls until the condition holds; gives up after a generous limit so a broken
// client fails the test instead of hanging the suite.
inline bool WaitFor(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool WaitDone(const engine::net::HttpRequestPtr& request) {
    return WaitFor([&] { return request->isDone(); });
}

// Bytes that differ at every position, so a shifted or spliced copy shows.
inline std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return s;
}

}  // namespace net_test
