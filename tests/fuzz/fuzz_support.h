#pragma once
// Shared by the libFuzzer targets of this folder (built by `./run fuzz`).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/log.h"

namespace fuzz {

// Error lines are the expected answer to bad input: keep them off the console.
inline void QuietLog() {
    static const bool once = [] {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)once;
}

inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A folder of this process's own, emptied on every call.
inline std::filesystem::path FreshDir(const std::string& name) {
    namespace fs = std::filesystem;
    static const fs::path root = fs::temp_directory_path() / ("salvo-fuzz-" + std::to_string(::getpid()));
    const fs::path dir = root / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

// Stops the run: libFuzzer reports it as a crash with the input that did it.
[[noreturn]] inline void Fail() { std::abort(); }

}  // namespace fuzz
