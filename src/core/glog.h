#pragma once
// The framework's log facade. Log() writes only while Enable is true (the boot
// turns it off); Info() and LogError() always write. Composite formatting.
#include <atomic>

#include "util/format.h"

class GLog final {
public:
    // Written by scripts on the main thread, read by every thread that logs.
    static inline std::atomic<bool> Enable{true};

    template <class... Args>
    static void Log(std::string_view format, const Args&... args) {
        if (Enable.load(std::memory_order_relaxed)) WriteInfo(Format(format, args...));
    }
    template <class... Args>
    static void Info(std::string_view format, const Args&... args) {
        WriteInfo(Format(format, args...));
    }
    template <class... Args>
    static void LogError(std::string_view format, const Args&... args) {
        WriteError(Format(format, args...));
    }

    static void WriteInfo(const std::string& message);
    static void WriteError(const std::string& message);
};
