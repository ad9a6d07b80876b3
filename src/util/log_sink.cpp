#include "util/log_sink.h"

#include <utility>

#include <cstdio>
#include <mutex>

namespace util {
namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}
bool g_console = true;
}  // namespace

void WriteLog(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (CurrentSink()) CurrentSink()(level, message);
    if (!g_console) return;
    FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    std::swap(CurrentSink(), sink);
    return sink;
}

bool SetLogConsole(bool enabled) {
    std::lock_guard lock(LogMutex());
    return std::exchange(g_console, enabled);
}

}  // namespace util
