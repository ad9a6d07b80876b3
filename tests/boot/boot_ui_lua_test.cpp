// The boot phase's interface from scripts: a notice dialog driven and clicked
// by path, the boot texts, and the stage titles the host takes from them.
#include "boot/pre_breaking_window.h"

#include "boot/boot_screen.h"
#include "boot/game.h"
#include "boot/text_localization.h"
#include "engine/resources.h"
#include "boot_ui_fixture.h"
#include <gmock/gmock.h>

#include "lua/lua_env.h"

namespace boot_ui_test {
namespace {

using BootUiLuaTest = BootUiTest;

TEST_F(BootUiLuaTest, ScriptsOpenFillAndCloseADialog) {
    lua::LuaEnv env;
    // Cancel is clicked first on purpose: its handler only logs, so the window must still be there
    // for the second click. The confirm handler closes the window itself. The log therefore reads
    // "cancel confirm", which also proves that each button runs its own function.
    auto r = env.DoString<std::string>(R"(
        local w = PreBreakingWindow.ShowBreakingWindow()
        local log = {}
        w:ShowBreackingInfo("Title", "Body", "Yes", "No",
            function() log[#log + 1] = "confirm"; PreBreakingWindow.CloseBreakingWidnow() end,
            function() log[#log + 1] = "cancel" end)
        w:SetContentTextAlign(4)
        UI.Click("UI/Canvas/prebreaking/Buttons/Cancel")
        UI.Click("UI/Canvas/prebreaking/Buttons/Confirm")
        return table.concat(log, " ")
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "cancel confirm");
    // A frame passes after the close, then a new window must still be obtainable from the same
    // template.
    Frames(1, 1.0f / 60.0f);
    EXPECT_TRUE(env.DoString<bool>("return PreBreakingWindow.ShowBreakingWindow() ~= nil").value);
}

TEST_F(BootUiLuaTest, StageTitlesComeFromTheBootTexts) {
    testing_support::TempDir package;
    package.Write("Resources/localization.asset", SampleFile("Resources/localization.asset"));
    engine::Application::SetPackageRoot(package.str());
    // The locale preference and the package root are set before Region::Init, so that the texts it
    // loads are the Chinese ones expected below.
    PrefsHelper::SetString("Locale", "CN");
    Region::Init();
    lua::LuaEnv env;
    EXPECT_EQ(env.DoString<std::string>("return Region.GetTextLocalization('confirm')").value, "确定");
    EXPECT_EQ(env.DoString<int>("return Region.GetLocals()").value, 0);

    engine::GameObject* panel = Find("UI/Canvas/booting");
    panel->SetActive(true);
    Game::booting() = panel->AddComponent<BootScreen>();
    // The stage selects the title, and the size text is shown behind the localised "total size"
    // label.
    Game::OnUpdateProgress(Updater::UpdateStage::DownloadRes, 0.5f, "12 MB");
    EXPECT_EQ(Game::booting()->title(), "下载资源");
    EXPECT_EQ(Game::booting()->info(), "总大小: 12 MB");
    Game::OnUpdateProgress(Updater::UpdateStage::CheckDataIntegrity, 1.0f, "");
    EXPECT_EQ(Game::booting()->title(), "检查数据完整性");
    EXPECT_EQ(Game::booting()->value(), "100.0%");
    // Game::booting() is static and outlasts the test, so it is cleared before the panel it refers
    // to is destroyed.
    Game::booting() = nullptr;
}

// The host's fields and the boot texts object from scripts; the progress value rounds
// half away from zero, as the en-US culture formats it.
TEST_F(BootUiLuaTest, HostFieldsAndBootTextsFromScripts) {
    testing_support::TempDir package;
    package.Write("Resources/localization.asset", SampleFile("Resources/localization.asset"));
    engine::Application::SetPackageRoot(package.str());
    PrefsHelper::SetString("Locale", "EN");
    Region::Init();
    engine::GameObject* panel = Find("UI/Canvas/booting");
    panel->SetActive(true);
    Game::booting() = panel->AddComponent<BootScreen>();
    // The script overwrites this static value, so it is kept here and written back at the end for
    // the tests that follow.
    const glm::vec2 resolution = Game::UIResolution();
    lua::LuaEnv env;
    auto asset = engine::Resources::Load<TextLocalizationObject>("localization");
    ASSERT_TRUE(asset);
    env.SetGlobal("texts", asset);
    // SetLocals comes before GetText so that the lookup has a language to work with. The script
    // returns the entry count, one text and the resolution's height in a single string.
    auto r = env.DoString<std::string>(R"(
        texts:SetLocals()
        Game.booting:OnProgress(0.0125, 'x')
        Game.UIResolution = Vector2(1080, 1920)
        return #texts.entrys_ .. ' ' .. texts:GetText('confirm') .. ' ' .. Game.UIResolution.y)");
    ASSERT_TRUE(r.ok) << r.error;
    // The pattern asks for a count above zero and a text without spaces, and leaves the wording
    // open. The optional ".0" accepts a height that Lua prints as a float.
    EXPECT_THAT(r.value, ::testing::MatchesRegex("[1-9][0-9]* [^ ]+ 1920(\\.0)?"));
    // 0.0125 is 1.25 percent; rounding half to even would show 1.2% instead.
    EXPECT_EQ(Game::booting()->value(), "1.3%") << "1.25 rounds away from zero";
    EXPECT_EQ(Game::UIResolution().y, 1920.0f);
    Game::UIResolution() = resolution;
    Game::booting() = nullptr;
    // Clearing the field in C++ has to show up as nil in Lua, not as a stale object.
    EXPECT_TRUE(env.DoString<bool>("return Game.booting == nil").value);
}

}  // namespace
}  // namespace boot_ui_test
