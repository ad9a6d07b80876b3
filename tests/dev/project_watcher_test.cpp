// The watcher alone: bursts settle into one batch, folders made later are watched
// with what they hold, and the project folder's going and coming back are told.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dev/project_watcher.h"
#include "support/test_env.h"

namespace dev_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Drives the watcher by polling, with no package or game behind it. Each test that starts one
// picks its own settle time: long to gather a burst, short where only the event matters.
class ProjectWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two levels below the root, so changes in a/b show that the watch is not limited to the
        // top folder.
        fs::create_directories(root() / "a/b");
        Write("a/b/one.lua", "1");
    }
    fs::path root() const { return dir_ / "project"; }
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root() / relative).parent_path());
        std::ofstream(root() / relative, std::ios::trunc) << text;
    }
    // Polls until a batch comes, for five seconds at most.
    static std::optional<dev::WatchBatch> Next(dev::ProjectWatcher& watcher) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (auto batch = watcher.Poll()) return batch;
            std::this_thread::sleep_for(milliseconds(2));
        }
        return std::nullopt;
    }
    // Nothing more within half a second.
    static bool Quiet(dev::ProjectWatcher& watcher) {
        const auto end = std::chrono::steady_clock::now() + milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            if (watcher.Poll()) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }
    testing_support::TempDir dir_;
};

TEST_F(ProjectWatcherTest, BurstOfWritesRenamesAndDeletesIsOneBatch) {
    dev::ProjectWatcher watcher(root(), milliseconds(150));
    ASSERT_TRUE(watcher.Start());
    // Files that were there before the start are not reported as changes.
    EXPECT_FALSE(watcher.Poll());
    Write("a/b/one.lua.tmp", "2");
    fs::rename(root() / "a/b/one.lua.tmp", root() / "a/b/one.lua");
    Write("a/two.txt", "x");
    fs::remove(root() / "a/two.txt");
    auto batch = Next(watcher);
    ASSERT_TRUE(batch);
    // Sorted, with each path once however often it was touched. Two of the three no longer exist,
    // so a path in a batch says that something happened there, and the receiver must look at what
    // is left.
    EXPECT_EQ(batch->paths, (std::vector<std::string>{"a/b/one.lua", "a/b/one.lua.tmp", "a/two.txt"}));
    EXPECT_FALSE(batch->rootGone);
    EXPECT_TRUE(Quiet(watcher));
}

TEST_F(ProjectWatcherTest, FoldersMadeOrMovedInAreWatchedWithTheirFiles) {
    testing_support::TempDir outside;
    outside.Write("moved/deep/three.lua", "3");
    dev::ProjectWatcher watcher(root(), milliseconds(50));
    ASSERT_TRUE(watcher.Start());
    const size_t folders = watcher.folderCount();
    // The rename brings in a whole tree in one move, and its file is not written afterwards. The
    // watcher has to look through the new folder itself to report three.lua.
    fs::rename(outside / "moved", root() / "a/moved");
    auto batch = Next(watcher);
    ASSERT_TRUE(batch);
    // Other paths may be in the batch as well; only the file inside matters here.
    EXPECT_NE(std::find(batch->paths.begin(), batch->paths.end(), "a/moved/deep/three.lua"), batch->paths.end());
    // Two more folders, moved and moved/deep.
    EXPECT_EQ(watcher.folderCount(), folders + 2);
    Write("a/moved/deep/three.lua", "33");  // watched below the moved folder too
    batch = Next(watcher);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->paths, std::vector<std::string>{"a/moved/deep/three.lua"});
    fs::remove_all(root() / "a/moved");
    batch = Next(watcher);
    ASSERT_TRUE(batch);
    // Folders that are gone must leave the count, or it would grow with each one made and removed.
    EXPECT_EQ(watcher.folderCount(), folders);
}

TEST_F(ProjectWatcherTest, ProjectFolderGoneThenBack) {
    dev::ProjectWatcher watcher(root(), milliseconds(30));
    ASSERT_TRUE(watcher.Start());
    // Moves the watched folder itself, with its content unchanged.
    fs::rename(root(), dir_ / "elsewhere");
    auto gone = Next(watcher);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->rootGone);
    EXPECT_FALSE(watcher.rootPresent());
    EXPECT_TRUE(Quiet(watcher));  // told once
    fs::rename(dir_ / "elsewhere", root());
    auto back = Next(watcher);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->rootBack);
    EXPECT_TRUE(watcher.rootPresent());
    // A save two folders down, to show that the folders below the root are watched again after the
    // return and not just the root.
    Write("a/b/one.lua", "again");
    auto change = Next(watcher);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->paths, std::vector<std::string>{"a/b/one.lua"});
}

TEST_F(ProjectWatcherTest, MissingFolderIsAClearFailure) {
    // Making a watcher for a missing folder is allowed; the failure comes from Start, with the
    // folder's name in it. Polling after that must simply give nothing.
    dev::ProjectWatcher watcher(dir_ / "nowhere");
    auto started = watcher.Start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("nowhere: no such folder to watch"), std::string::npos);
    EXPECT_FALSE(watcher.Poll());
}

}  // namespace
}  // namespace dev_test
