#pragma once
// The framework's log facade, for every floor but the engine (which writes
// through engine::Log): the one log writer (util/log_sink.h) with composite
// formatting. LogVerbose writes only while verbose lines are on (scripts switch
// them with GLog.Enable; the boot turns them off); LogInfo and LogError always
// write. The one who owns an operation logs its failure, once.
#include <atomic>
#include <string_view>

#include "util/format.h"
#include "util/log_sink.h"

namespace util {

namespace detail {
// Written on the main thread, read by every thread that logs.
inline std::atomic<bool>& VerboseSwitch() {
    static std::atomic<bool> on{true};
    return on;
}
}  // namespace detail

inline bool VerboseLogOn() { return detail::VerboseSwitch().load(std::memory_order_relaxed); }
inline void SetVerboseLog(bool on) { detail::VerboseSwitch().store(on, std::memory_order_relaxed); }

template <class... Args>
void LogVerbose(std::string_view format, const Args&... args) {
    if (VerboseLogOn()) WriteLog(LogLevel::Info, Format(format, args...));
}

template <class... Args>
void LogInfo(std::string_view format, const Args&... args) {
    WriteLog(LogLevel::Info, Format(format, args...));
}

template <class... Args>
void LogError(std::string_view format, const Args&... args) {
    WriteLog(LogLevel::Error, Format(format, args...));
}

}  // namespace util
