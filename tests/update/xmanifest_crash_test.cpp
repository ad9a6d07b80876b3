// A manifest save killed at any moment leaves the previous manifest or the new one,
// never a torn file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "manifest_fixture.h"

using namespace manifest_test;
namespace fs = std::filesystem;

namespace {

// A manifest of a few megabytes, so a save takes long enough to be interrupted.
void FillManifest(M& manifest, uint32_t generation) {
    manifest.Clear();
    for (int i = 0; i < 6000; ++i) {
        const std::string n = "pack_" + std::to_string(i);
        manifest.Add(MakePack(n, generation, {"assets/" + n + "/a.prefab", "assets/" + n + "/b.png"}));
        manifest.Add(MakeFile("files/" + std::to_string(i), generation));
    }
}

TEST_F(ManifestTest, ASaveKilledAtAnyMomentNeverLeavesAHalfWrittenManifest) {
    const std::string path = DataFile("manifest");
    FillManifest(manifest(), 0);
    ASSERT_TRUE(manifest().Save());
    const size_t entries = manifest().GetPacks().size() + manifest().GetFiles().size();

    for (int round = 0; round < 24; ++round) {
        pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            // Saves new generations until killed; the pretty form makes every save slower.
            for (uint32_t generation = 1;; ++generation) {
                FillManifest(manifest(), generation);
                manifest().Save("", generation % 2 == 0);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + round * 1700));
        ASSERT_EQ(0, kill(child, SIGKILL));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));

        std::optional<M::XManifestInfo> info = M::XManifestInfo::Parse(testing_support::ReadFile(path));
        ASSERT_TRUE(info) << "round " << round;
        ASSERT_EQ(entries, info->packs.size() + info->files.size()) << "round " << round;
        // One save holds one generation throughout.
        const uint32_t generation = info->packs.front()->checksum;
        for (const auto& f : info->files) ASSERT_EQ(generation, f->checksum);
    }
}

}  // namespace
