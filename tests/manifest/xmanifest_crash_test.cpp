// A manifest save killed at any moment leaves the previous manifest or the new one,
// never a torn file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "manifest_fixture.h"

using namespace manifest_test;
namespace fs = std::filesystem;

namespace {

// A manifest of a few megabytes, so a save takes long enough to be interrupted.
void FillManifest(M& manifest) {
    for (int i = 0; i < 6000; ++i) {
        const std::string n = "pack_" + std::to_string(i);
        manifest.Add(MakePack(n, 0, {"assets/" + n + "/a.prefab", "assets/" + n + "/b.png"}));
        manifest.Add(MakeFile("files/" + std::to_string(i), 0));
    }
}

void SetGeneration(M& manifest, uint32_t generation) {
    for (const auto& p : manifest.GetPacks()) p->checksum = generation;
    for (const auto& f : manifest.GetFiles()) f->checksum = generation;
}

// Kills a child that saves new generations with `save` at moments spread over its
// first few saves; each time the file must be one whole generation.
void KillDuringSaves(M& manifest, const std::string& path, void (*save)(M&, bool pretty)) {
    FillManifest(manifest);
    ASSERT_TRUE(manifest.Save());
    const size_t entries = manifest.GetPacks().size() + manifest.GetFiles().size();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(manifest.Save());
    const auto oneSave = std::chrono::steady_clock::now() - start;

    std::set<uint32_t> seen;
    const int rounds = 24;
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(0, pipe(ready));
        pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            // Saves new generations, alternating the forms, until killed (or orphaned).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(1);
            for (uint32_t generation = 1;; ++generation) {
                SetGeneration(manifest, uint32_t(round) * 1000 + generation);
                save(manifest, generation % 2 == 0);
            }
        }
        close(ready[1]);
        char go = 0;
        const bool started = read(ready[0], &go, 1) == 1;
        close(ready[0]);
        // Moments spread over the first few saves of the child.
        if (started) std::this_thread::sleep_for(oneSave * 3 * round / rounds);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(started);

        std::optional<M::XManifestInfo> info = M::XManifestInfo::Parse(testing_support::ReadFile(path));
        ASSERT_TRUE(info) << "round " << round;
        ASSERT_EQ(entries, info->packs.size() + info->files.size()) << "round " << round;
        // One save holds one generation throughout.
        const uint32_t generation = info->packs.front()->checksum;
        for (const auto& f : info->files) ASSERT_EQ(generation, f->checksum) << "round " << round;
        seen.insert(generation);
    }
    EXPECT_GT(seen.size(), 2u);  // the kills did land between and during saves
}

TEST_F(ManifestTest, ASaveKilledAtAnyMomentNeverLeavesAHalfWrittenManifest) {
    KillDuringSaves(manifest(), DataFile("manifest"), [](M& m, bool pretty) { m.Save("", pretty); });
}

TEST_F(ManifestTest, ABackgroundSaveKilledAtAnyMomentNeverLeavesAHalfWrittenManifest) {
    KillDuringSaves(manifest(), DataFile("manifest"), [](M& m, bool pretty) {
        m.SaveInBackground("", pretty);
        m.FlushSaves();
    });
}

}  // namespace
