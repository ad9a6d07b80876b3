#pragma once
// The engine log: information to standard output, errors to standard error.
// Tests and tools can attach a sink that sees every line. The writer itself is
// util's (util/log_sink.h), so every floor's lines meet in one place.
#include <string_view>
#include <utility>

#include "util/log_sink.h"

namespace engine {

using LogLevel = util::LogLevel;

class Log final {
public:
    using Sink = util::LogSink;

    static void Info(std::string_view message) { util::WriteLog(LogLevel::Info, message); }
    static void Error(std::string_view message) { util::WriteLog(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message) { util::WriteLog(level, message); }

    // Replaces the sink; an empty sink restores the console. Returns the previous one.
    static Sink SetSink(Sink sink) { return util::SetLogSink(std::move(sink)); }
    // When false the console receives nothing (the sink still does).
    static void SetConsole(bool enabled) { util::SetLogConsole(enabled); }
};

}  // namespace engine
