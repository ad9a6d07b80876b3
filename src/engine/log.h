#pragma once
// The engine log: information to standard output, errors to standard error.
// Tests and tools can attach a sink that sees every line.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log final {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink; an empty sink restores the console. Returns the previous one.
    static Sink SetSink(Sink sink);
    // When false the console receives nothing (the sink still does).
    static void SetConsole(bool enabled);
};

}  // namespace engine
