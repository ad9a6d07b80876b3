#include "util/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "support/kill_loop.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Everything in the folder except the given names: leftovers of a write.
std::vector<std::string> OtherFiles(const fs::path& folder, const std::set<std::string>& known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (!known.count(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
}

// Content of round n: a header naming n and a body whose size and bytes depend
// on n, so any torn or mixed file is told apart from every complete one.
std::string RoundContent(int n) {
    std::string body(200000 + (n % 17) * 7919, static_cast<char>('a' + n % 26));
    return "round " + std::to_string(n) + "\n" + body + "\nend " + std::to_string(n) + "\n";
}

int RoundOf(const std::string& content) {
    if (content.rfind("round ", 0) != 0) return -1;
    return std::atoi(content.c_str() + 6);
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const std::string path = (dir / "manifest").string();
    ASSERT_TRUE(AtomicFile::Write(path, "first"));
    EXPECT_EQ("first", ReadFile(path));
    ASSERT_TRUE(AtomicFile::Write(path, std::string("sec\0ond", 7)));
    EXPECT_EQ(std::string("sec\0ond", 7), ReadFile(path));
    ASSERT_TRUE(AtomicFile::Write(path, ""));
    EXPECT_EQ("", ReadFile(path));
    EXPECT_TRUE(OtherFiles(dir.path(), {"manifest"}).empty());
}

TEST(AtomicFile, FailureLeavesTheOldContentAndNoTemporary) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
    };
    // A target that is a folder: the temporary is written, the rename fails.
    fs::create_directories(dir / "taken" / "inside");
    const Case cases[] = {
        {"missing folder", (dir / "absent" / "preferences").string()},
        {"target is a folder", (dir / "taken").string()},
        {"no file name", dir.str() + "/"},
    };
    for (const auto& c : cases) {
        const util::Status written = AtomicFile::Write(c.path, "data");
        EXPECT_FALSE(written) << c.name;
        EXPECT_FALSE(written.error().empty()) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_TRUE(OtherFiles(dir.path(), {"taken"}).empty());
}

TEST(AtomicFile, WriteErrorMidFileKeepsTheOldFile) {
    TempDir dir;
    const std::string path = (dir / "preferences").string();
    ASSERT_TRUE(AtomicFile::Write(path, "old content"));

    // A file size limit makes write() fail part way, like a full disk.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const util::Status written = AtomicFile::Write(path, std::string(100000, 'x'));
    const bool ok = written.ok();
    const std::string& error = written.error();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, error.find("cannot write")) << error;
    EXPECT_EQ("old content", ReadFile(path));
    EXPECT_TRUE(OtherFiles(dir.path(), {"preferences"}).empty());
}

TEST(AtomicFile, SurvivesSigkillInTheMiddleOfWrites) {
    TempDir dir;
    const std::string path = (dir / "manifest").string();
    ASSERT_TRUE(AtomicFile::Write(path, RoundContent(0)));
    for (int kill = 0; kill < 30; ++kill) {
        // Varying delays so the kills land in different phases of a write.
        const int reported =
            testing_support::WriteRoundsUntilKilled([&](int n) { (void)AtomicFile::Write(path, RoundContent(n)); },
                                                    std::chrono::microseconds((kill * 1733) % 20000));
        ASSERT_GE(reported, 1) << "kill " << kill;

        const std::string content = ReadFile(path);
        const int n = RoundOf(content);
        ASSERT_EQ(RoundContent(n), content) << "kill " << kill << ": torn file, header " << n;
        // The last reported write is in place; at most the one under way is newer.
        EXPECT_TRUE(n == reported || n == reported + 1) << "kill " << kill << ": round " << n << ", reported "
                                                        << reported;
    }
    AtomicFile::RemoveLeftovers(path);
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.path(), {"manifest"}));
}

TEST(AtomicFile, RemovesOnlyTheLeftoversOfDeadWriters) {
    TempDir dir;
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(dead, waitpid(dead, nullptr, 0));
    const std::string deadPid = std::to_string(dead), ownPid = std::to_string(getpid());

    const std::set<std::string> kept = {
        "manifest",
        ".manifest." + ownPid + "-0-1.atomic",    // this process may be writing it
        ".manifest.tmp." + deadPid + "-0-1.atomic",  // another file's temporary
        ".other." + deadPid + "-0-1.atomic",
        "manifest.tmp",
        ".manifest.x-0-1.atomic",
    };
    for (const auto& name : kept) dir.Write(name, "x");
    dir.Write(".manifest." + deadPid + "-0-7.atomic", "torn");
    dir.Write(".manifest." + deadPid + "-3-99.atomic", "torn");

    EXPECT_EQ(2, AtomicFile::RemoveLeftovers((dir / "manifest").string()));
    EXPECT_EQ(std::vector<std::string>{}, OtherFiles(dir.path(), kept));
    EXPECT_EQ(kept.size(), static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), {})));
}
