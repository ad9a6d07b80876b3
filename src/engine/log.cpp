/*
 * Sends each message to the optional sink and then, unless the console is off, to a standard
 * stream. One mutex covers the sink, the console flag and the output, so lines from different
 * threads do not mix.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
bool g_console = true;
}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    // The sink runs with the mutex held, so it must not call Log itself: the mutex is not
    // recursive and would deadlock.
    if (CurrentSink()) CurrentSink()(level, message);
    if (!g_console) return;
    FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    // After the swap the parameter holds the previous sink.
    std::swap(CurrentSink(), sink);
    return sink;
}

void Log::SetConsole(bool enabled) {
    std::lock_guard lock(LogMutex());
    g_console = enabled;
}

}  // namespace engine
