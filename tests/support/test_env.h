#pragma once
// Small fixtures shared by every test program.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

namespace testing_support {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes a file below the folder (creating subfolders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;

    // Runs before every folder is removed: the test main of a program that has
    // background writers (preferences) waits for them here.
    static void SetBeforeRemove(void (*wait)());

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// A shell command run to its end: its exit status (-1 when it did not exit) and
// what it wrote to standard output and error together.
struct CommandRun {
    int status = -1;
    std::string output;
};
CommandRun RunCommand(const std::string& command);
// One of the programs this build made (salvo, salvo-pack, salvo-serve), with its arguments.
CommandRun RunProgram(const std::string& program, const std::string& arguments);

// "[[[...]]]" nested `levels` deep, optionally inside a JSON object's value:
// deep enough to overflow a reader that recurses without a bound.
std::string NestedJson(size_t levels, const std::string& before = "", const std::string& after = "");
inline constexpr size_t kDeepNesting = 200000;

// The bytes of a mono 16-bit PCM WAV file holding `seconds` of a square wave.
std::string SquareWaveWav(float seconds, int rate = 8000);

// Collects engine log lines while alive; the console stays quiet meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Infos() const;
    std::vector<std::string> Errors() const;
    std::vector<std::string> All() const;  // "I: ..." / "E: ..." in order
    bool Contains(const std::string& fragment) const;
    int Count(const std::string& fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
    engine::Log::Sink previous_;
};

}  // namespace testing_support
