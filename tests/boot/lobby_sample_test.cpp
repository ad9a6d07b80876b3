// The lobby sample (sample/lobby): 10,000 entries driven from Lua, scrolled by
// scripted flicks, with rows filled through their named references.
#include <filesystem>

#include "engine/scene.h"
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
}

}  // namespace
