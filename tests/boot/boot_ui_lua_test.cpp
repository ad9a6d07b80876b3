// The boot phase's interface from scripts: a notice dialog driven and clicked
// by path, the boot texts, and the stage titles the host takes from them.
#include "boot/pre_breaking_window.h"

#include "boot/boot_screen.h"
#include "boot/game.h"
#include "boot_ui_fixture.h"
#include "lua/lua_env.h"

namespace boot_ui_test {
namespace {

using BootUiLuaTest = BootUiTest;

TEST_F(BootUiLuaTest, ScriptsOpenFillAndCloseADialog) {
    lua::LuaEnv env;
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
    Frames(1);
    EXPECT_TRUE(env.DoString<bool>("return PreBreakingWindow.ShowBreakingWindow() ~= nil").value);
}

TEST_F(BootUiLuaTest, StageTitlesComeFromTheBootTexts) {
    testing_support::TempDir package;
    package.Write("Resources/localization.asset", SampleFile("Resources/localization.asset"));
    engine::Application::SetPackageRoot(package.str());
    PrefsHelper::SetString("Locale", "CN");
    Region::Init();
    lua::LuaEnv env;
    EXPECT_EQ(env.DoString<std::string>("return Region.GetTextLocalization('confirm')").value, "确定");
    EXPECT_EQ(env.DoString<int>("return Region.GetLocals()").value, 0);

    engine::GameObject* panel = Find("UI/Canvas/booting");
    panel->SetActive(true);
    Game::booting = panel->AddComponent<BootScreen>();
    Game::OnUpdateProgress(Updater::UpdateStage::DownloadRes, 0.5f, "12 MB");
    EXPECT_EQ(Game::booting->title(), "下载资源");
    EXPECT_EQ(Game::booting->info(), "总大小: 12 MB");
    Game::OnUpdateProgress(Updater::UpdateStage::CheckDataIntegrity, 1.0f, "");
    EXPECT_EQ(Game::booting->title(), "检查数据完整性");
    EXPECT_EQ(Game::booting->value(), "100.0%");
    Game::booting = nullptr;
}

}  // namespace
}  // namespace boot_ui_test
