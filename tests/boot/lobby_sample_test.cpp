// The lobby sample (sample/lobby): 10,000 entries driven from Lua, scrolled by
// scripted flicks, with rows filled through their named references.
#include <filesystem>

#include "boot/sample_atlases.h"
#include "engine/scene.h"
#include "engine/ui/image.h"
#include "ui/ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace ui_test;

class LobbySample : public UiTest {};

TEST_F(LobbySample, RunsToItsEnd) {
    ui_.reset();
    canvas_.reset();
    engine::Engine::Reset();  // the sample brings its own canvas
    const fs::path root = fs::path(SALVO_SOURCE_DIR) / "sample/lobby/Assets";
    boot_test::SampleAtlases atlases(root / "Linked/BundledRes/ui");
    ASSERT_NE(engine::SceneManager::LoadSceneFromText(
                  "Lobby", testing_support::ReadFile(root / "Linked/Scenes/Lobby.scene.json")),
              nullptr);
    auto r = env().DoString(testing_support::ReadFile(root / "Code/Lua/main.lua"), "main");
    ASSERT_TRUE(r.ok) << r.error;
    for (int i = 0; i < 600 && !log_.Contains("[lobby] done"); ++i) Frames(1, 1.0f / 60.0f);
    for (const char* line : {"[lobby] empty tip shown: true", "[lobby] 10000 entries, rows 0..9",
                             "[lobby] invited Player", "at the end: entries 9991..9999 hold rows",
                             "[lobby] back at the start: entries 0..9 hold rows", "[lobby] done"})
        EXPECT_TRUE(log_.Contains(line)) << line << "\n" << testing::PrintToString(log_.Infos());
    EXPECT_FALSE(log_.Contains("after the flicks: entries 0..")) << "the flicks did not scroll";
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
    auto* list = GameObject::Find("UI/Canvas/Lobby/Players")->GetComponent<VirtualList>();
    // Rows for the entries in view only (a dozen at most), whatever the list's length.
    EXPECT_LE(list->listContainer()->transform()->childCount(), 12);
    // The rows show the pictures of the sample's atlas: its sprites, and pixels behind them.
    ASSERT_EQ(atlases.held().size(), 1u);
    EXPECT_GT(atlases.held()[0]->texture()->GetPixel(64, 40).a, 0) << "the avatar's pixels";
    engine::Transform* row = list->listContainer()->transform()->GetChild(1);
    for (const char* path : {"", "Icon", "Invite"}) {
        engine::Transform* part = *path ? row->Find(path) : row;
        ASSERT_TRUE(part) << path;
        auto* image = part->gameObject()->GetComponent<engine::ui::Image>();
        ASSERT_TRUE(image && image->sprite) << "row part '" << path << "' has no sprite";
    }
}

}  // namespace
