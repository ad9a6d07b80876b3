/*
 * Builds packages from edited copies of the sample project, serves their releases over HTTPS and
 * boots the game against them, each program being a child process whose output goes to a log file.
 * A test normally packs first, then serves, then runs, and reads the outcome from the exit status,
 * the log text and the server's own request list. The port and CA file come from the server, so
 * gateway, admin and run calls depend on it having started. The game's data folder is kept between
 * runs, so a second run sees what the first one downloaded.
 */
#pragma once
// End-to-end fixture: the real programs (salvo-pack, salvo-serve, salvo run)
// as child processes on packages and releases built in a temporary folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

inline fs::path Bin(const std::string& name) { return fs::path(SALVO_BINARY_DIR) / "bin" / name; }

// A child process with its output in a file.
class Child {
public:
    // Taken by value because argv needs writable pointers into strings that live until the spawn.
    // The first argument must be a path to the program, as posix_spawn does not search PATH.
    Child(std::vector<std::string> args, fs::path log) : log_(std::move(log)) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output is opened first and then duplicated onto standard error. In the reverse
        // order, errors would go to the parent's output instead of the log.
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // A failed spawn returns an error number and leaves the pid at 0, the value that means "no
        // child" to every method here.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Does nothing after a completed Wait; otherwise it stops the child, so a test that returns
    // early leaves no process behind.
    ~Child() { Kill(SIGKILL); }
    // Two copies would both signal and reap the same pid.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Exit status, or -1 when it had to be killed after the limit.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(90)) {
        if (pid_ <= 0) return -1;
        auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        // With WNOHANG, 0 means still running, so the loop polls every 5 ms until the child ends
        // or the limit passes.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                Kill(SIGKILL);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Once reaped, the number may be given to another process, so it is forgotten before Kill
        // could signal it.
        pid_ = 0;
        // Death by a signal maps to 128 plus its number, as in a shell: SIGKILL (9) gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        // Blocks until the child is really gone, so a gentle signal such as SIGTERM waits as long
        // as its shutdown takes.
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    std::string Output() const { return ReadFile(log_); }

private:
    pid_t pid_ = 0;
    fs::path log_;
};

// Edits a copy of the sample project: path below Assets/ -> text appended / replaced.
struct ProjectEdit {
    std::string path;
    // Only the first match of `from` is replaced; without a match the file keeps its text.
    std::string from, to;  // replace (from empty: append `to`)
};

// The tag makes each release's content distinct and lets a log show which one ran: 1010 makes the
// script print "hello from demo.greeting 1010".
inline std::vector<ProjectEdit> ContentChanges(const std::string& tag) {
    return {{"Code/Lua/demo/greeting.lua", "hello from demo.greeting", "hello from demo.greeting " + tag},
            {"Linked/BundledRes/config/demo.asset", "hello from a bundle", "hello from a bundle " + tag},
            {"Linked/Resources/data/welcome.txt", "", "release " + tag + "\n"},
            {"Code/Lua/main.lua", "", "-- content release " + tag + "\n"}};  // a Lua file served plain
}

struct RunResult {
    int status = -1;
    std::string log;
    bool Has(const std::string& s) const { return log.find(s) != std::string::npos; }
    // "[main] GameVersion X" of the last boot, empty when the scripts never started.
    std::string GameVersion() const {
        const std::string key = "[main] GameVersion ";
        // Searches from the end because one run can boot more than once. With the 19-character key
        // at 100 and the newline at 127, the length is 127 - 100 - 19 = 8, which fits "1.0.1010".
        size_t at = log.rfind(key);
        if (at == std::string::npos) return "";
        size_t end = log.find('\n', at);
        return log.substr(at + key.size(), end - at - key.size());
    }
};

class World : public ::testing::Test {
protected:
    // Packs the sample (with edits) as `version`; returns OUT (OUT/package, OUT/release).
    fs::path Pack(const std::string& version, const std::vector<ProjectEdit>& edits = {},
                  const std::vector<std::string>& extraArgs = {}) {
        // Each version gets its own copy, wiped first, so edits never reach the sample or carry
        // over from an earlier pack.
        fs::path project = dir_ / ("project-" + version);
        fs::remove_all(project);
        fs::copy(fs::path(SALVO_SOURCE_DIR) / "sample/project", project, fs::copy_options::recursive);
        for (const auto& e : edits) {
            fs::path file = project / "Assets" / e.path;
            std::string text = ReadFile(file);
            if (e.from.empty()) text += e.to;
            else if (size_t at = text.find(e.from); at != std::string::npos) text.replace(at, e.from.size(), e.to);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        }
        fs::path out = dir_ / ("out-" + version);
        std::vector<std::string> args{Bin("salvo-pack").string(), "--project", project.string(), "--out", out.string(),
                                      "--version", version};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        Child pack(args, dir_ / ("pack-" + version + ".log"));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. After a failed pack the caller still gets the path.
        EXPECT_EQ(pack.Wait(), 0) << pack.Output();
        return out;
    }

    // Starts salvo-serve over releases ("NAME=DIR" each); the first is current.
    void Serve(const std::vector<std::string>& releases, const std::vector<std::string>& extra = {}) {
        fs::path portFile = dir_ / "serve.port";
        // A file left from an earlier server would end the wait below at once and give the old
        // port.
        fs::remove(portFile);
        std::vector<std::string> args{Bin("salvo-serve").string(), "--port", "0", "--port-file", portFile.string(),
                                      "--cert-dir", (dir_ / "certs").string(), "--ca-out", CaFile().string()};
        for (const auto& r : releases) args.insert(args.end(), {"--release", r});
        args.insert(args.end(), extra.begin(), extra.end());
        // The new process starts before the assignment kills a previous one, so tests that serve
        // repeatedly reset serve_ first.
        serve_ = std::make_unique<Child>(args, dir_ / "serve.log");
        ASSERT_TRUE(serve_->started());
        // Waits up to about 4 s (400 x 10 ms) for the port file, the sign that the server has
        // picked its port.
        for (int i = 0; i < 400 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(portFile)) << serve_->Output();
        port_ = std::stoi(ReadFile(portFile));
    }
    fs::path CaFile() const { return dir_ / "ca.pem"; }
    std::string Gateway() const { return "https://127.0.0.1:" + std::to_string(port_) + "/api/ver/get2"; }

    // An admin call through curl (the CLI keeps this fixture free of a second HTTP stack).
    std::string Admin(const std::string& method, const std::string& path, const std::string& body = "") {
        fs::path out = dir_ / "admin.out";
        std::vector<std::string> args{"/usr/bin/curl", "-s", "--cacert", CaFile().string(), "-X", method};
        if (method == "POST") args.insert(args.end(), {"--data-binary", body});  // the server wants a length
        args.push_back("https://127.0.0.1:" + std::to_string(port_) + path);
        Child curl(args, out);
        curl.Wait();
        return curl.Output();
    }
    int RequestCount(const std::string& fragment) {
        std::string json = Admin("GET", "/admin/requests");
        int n = 0;
        // Counts occurrences in the JSON text, not entries: a fragment found twice in one request
        // counts as 2.
        for (size_t at = json.find(fragment); at != std::string::npos; at = json.find(fragment, at + 1)) ++n;
        return n;
    }

    // Boots the package with real-time frames (the gateway's limit is game time).
    RunResult Run(const fs::path& package, const std::vector<std::string>& extra = {}, const std::string& caFile = "",
                  double seconds = 25) {
        std::vector<std::string> args{Bin("salvo").string(), "run", "--package", package.string(), "--data",
                                      Data().string(), "--gateway", Gateway(), "--ca-file",
                                      caFile.empty() ? CaFile().string() : caFile, "--seconds", std::to_string(seconds)};
        args.insert(args.end(), extra.begin(), extra.end());
        fs::path log = dir_ / ("run-" + std::to_string(++runs_) + ".log");
        Child salvo(args, log);
        RunResult result;
        // Waiting comes first so that the log is complete when read. The default limit of 90 s
        // leaves room above the requested run time.
        result.status = salvo.Wait();
        result.log = salvo.Output();
        return result;
    }
    // Shared by all runs of a test; removing it makes the next run a fresh install.
    fs::path Data() const { return dir_ / "data"; }

    // Declared before serve_ and therefore destroyed after it, so the server is stopped before its
    // folder object goes away.
    TempDir dir_;
    std::unique_ptr<Child> serve_;
    int port_ = 0;
    int runs_ = 0;
};

}  // namespace e2e
