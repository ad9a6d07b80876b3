// Saves on a worker: one per frame from a copy taken at the next frame's start,
// in order with the saves made in place.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "manifest_fixture.h"

using namespace manifest_test;

namespace {

uint32_t SavedChecksum(const std::string& path) {
    auto info = M::XManifestInfo::Parse(testing_support::ReadFile(path));
    return info && !info->files.empty() ? info->files.front()->checksum : 0;
}

TEST_F(ManifestTest, SavesAskedForInOneFrameAreWrittenOnceFromTheNextFramesCopy) {
    auto file = MakeFile("f", 1);
    manifest().Add(file);
    manifest().SaveInBackground();
    manifest().SaveInBackground(DataFile("pretty"), false);
    manifest().SaveInBackground(DataFile("pretty"), true);  // the latest form asked for wins
    file->checksum = 2;                                     // still in the frame: part of the copy
    EXPECT_FALSE(std::filesystem::exists(DataFile("manifest")));

    engine::Engine::Step(1.0f / 60);
    file->checksum = 3;  // after the copy
    manifest().FlushSaves();
    EXPECT_EQ(2u, SavedChecksum(DataFile("manifest")));
    EXPECT_EQ(2u, SavedChecksum(DataFile("pretty")));
    EXPECT_EQ(std::string::npos, testing_support::ReadFile(DataFile("manifest")).find('\n'));
    EXPECT_NE(std::string::npos, testing_support::ReadFile(DataFile("pretty")).find('\n'));

    manifest().SaveInBackground();
    manifest().FlushSaves();  // no frame needed
    EXPECT_EQ(3u, SavedChecksum(DataFile("manifest")));
}

TEST_F(ManifestTest, ASaveInPlaceIsNeverOverwrittenByAnOlderBackgroundSave) {
    for (int i = 0; i < 3000; ++i) manifest().Add(MakeFile("files/" + std::to_string(i), 1));
    for (uint32_t round = 2; round < 6; ++round) {
        manifest().SaveInBackground();
        engine::Engine::Step(1.0f / 60);  // the worker writes the copy of this frame
        for (const auto& f : manifest().GetFiles()) f->checksum = round;
        ASSERT_TRUE(manifest().Save());
        manifest().FlushSaves();
        EXPECT_EQ(round, SavedChecksum(DataFile("manifest")));
    }
}

TEST_F(ManifestTest, ABackgroundSaveThatFailsLogsItsTarget) {
    testing_support::LogCapture log;
    dir_.Write("data/blocker", "a file where a folder should be");
    manifest().SaveInBackground(DataFile("blocker/manifest"));
    manifest().FlushSaves();
    EXPECT_TRUE(log.Contains("[XManifest.Save] " + DataFile("blocker/manifest")));
}

}  // namespace
