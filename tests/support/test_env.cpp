/*
 * Gives tests throwaway folders, captured engine log lines, generated file contents and the output
 * of shell commands. A TempDir owns its folder from construction to destruction, and its
 * destructor first calls one hook shared by the whole process. A LogCapture takes over the
 * engine's log sink and puts the earlier one back when it ends, so nested captures must end in
 * reverse order. Lines come in through the sink and are handed out as copies, both under the same
 * mutex.
 */
#include "support/test_env.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {

namespace {
// Null means there is nothing to wait for.
void (*g_beforeRemove)() = nullptr;
}  // namespace

void TempDir::SetBeforeRemove(void (*wait)()) { g_beforeRemove = wait; }

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 rng(rd());
    for (;;) {
        path_ = fs::temp_directory_path() / ("salvo-test-" + std::to_string(rng() % 100000000000ULL));
        std::error_code ec;
        // Returns false when the folder already exists, so a number in use leads to another draw
        // and no two live folders share a path.
        if (fs::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    if (g_beforeRemove) g_beforeRemove();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& content) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

LogCapture::LogCapture() {
    engine::Log::SetConsole(false);
    // The sink holds `this`, so it must be replaced before the object dies. The line is a view,
    // hence the copy.
    previous_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(level, std::string(line));
    });
}

LogCapture::~LogCapture() {
    engine::Log::SetSink(std::move(previous_));
    engine::Log::SetConsole(true);
}

std::vector<std::string> LogCapture::Infos() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [level, line] : lines_) if (level == engine::LogLevel::Info) out.push_back(line);
    return out;
}

std::vector<std::string> LogCapture::Errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [level, line] : lines_) if (level == engine::LogLevel::Error) out.push_back(line);
    return out;
}

std::vector<std::string> LogCapture::All() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [level, line] : lines_) out.push_back((level == engine::LogLevel::Info ? "I: " : "E: ") + line);
    return out;
}

bool LogCapture::Contains(const std::string& fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    for (auto& [level, line] : lines_) if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string NestedJson(size_t levels, const std::string& before, const std::string& after) {
    // Two levels with `{"a":` and `}` around them give `{"a":[[]]}`.
    return before + std::string(levels, '[') + std::string(levels, ']') + after;
}

std::string SquareWaveWav(float seconds, int rate) {
    const int frames = static_cast<int>(seconds * rate);
    std::string data;
    for (int i = 0; i < frames; ++i) {
        // The sign flips every 10 frames, so a period is 20 frames: 400 Hz at a rate of 8000.
        const int16_t s = (i / 10) % 2 ? 8000 : -8000;
        data.append(reinterpret_cast<const char*>(&s), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // 36 is the header after the size field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's head. One second at 8000 gives 16000 data bytes and a RIFF size of 16036.
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int raw = ::pclose(pipe);
    // pclose returns a wait status, which has to be unpacked to get the exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

CommandRun RunProgram(const std::string& program, const std::string& arguments) {
    return RunCommand(std::string(SALVO_BINARY_DIR) + "/bin/" + program + " " + arguments);
}

}  // namespace testing_support
