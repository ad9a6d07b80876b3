/*
 * Runs the folder helpers of GHelper on real temporary folders, checking both the result and what
 * is logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/test_env.h"
#include "util/ghelper.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::TempDir;

TEST(GHelperFiles, ListFileGivesPlainFilesWithoutMeta) {
    TempDir dir;
    dir.Write("a.txt", "a");
    dir.Write("a.txt.meta", "m");
    dir.Write("b.lua", "b");
    dir.Write("sub/c.txt", "c");
    LogCapture log;
    // Names come back without their folder, and subfolders are not entered.
    auto names = GHelper::ListFile(dir.str());
    // The order of a folder listing is not fixed by the file system, so it is sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.lua"}));
    // The logged count is taken before the .meta file is left out: 3 files, 2 names.
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"3"})) << "the count of plain files is logged";

    EXPECT_TRUE(GHelper::ListFile((dir / "missing").string()).empty());
    EXPECT_TRUE(GHelper::ListFile((dir / "a.txt").string()).empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(GHelperFiles, CreateDirectoryMakesParentsAndReportsFailure) {
    TempDir dir;
    EXPECT_TRUE(GHelper::CreateDirectory((dir / "x/y/z").string()));
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
    EXPECT_TRUE(GHelper::CreateDirectory((dir / "x/y/z").string())) << "an existing folder is fine";

    dir.Write("file", "");
    LogCapture log;
    // A plain file in the way fails both as the target and as a parent, with one error each.
    EXPECT_FALSE(GHelper::CreateDirectory((dir / "file").string()));
    EXPECT_FALSE(GHelper::CreateDirectory((dir / "file/below").string()));
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
