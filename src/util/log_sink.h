#pragma once
// The one writer every log line goes through, at the bottom of the floors:
// information to standard output, errors to standard error. Tests and tools can
// attach a sink that sees every line. engine::Log and util/log.h write here.
#include <functional>
#include <string_view>

namespace util {

enum class LogLevel { Info, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void WriteLog(LogLevel level, std::string_view message);
// Replaces the sink; an empty sink restores the console. Returns the previous one.
LogSink SetLogSink(LogSink sink);
// When false the console receives nothing (the sink still does). Returns the previous setting.
bool SetLogConsole(bool enabled);

}  // namespace util
