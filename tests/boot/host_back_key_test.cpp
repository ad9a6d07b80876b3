// The Android back key reaches the scripts' handlers through the host's frame
// tick: on Android only, every handler in registration order, and a press
// with no handler is dropped.
#include "host_fixture.h"

#include "engine/input.h"
#include "scripting/xlua_helper.h"

namespace host_test {
namespace {

// Each handler appends its own letter to a global string, so the string shows both the order of
// the calls and how often they ran.
const char* kRegisterTwoHandlers = R"(
    presses = ""
    XLuaHelper.RegistOnAndroidBackKey(function() presses = presses .. "a" end)
    XLuaHelper.RegistOnAndroidBackKey(function() presses = presses .. "b" end)
)";

class HostBackKeyTest : public HostTest {
protected:
    void TapBack() {
        engine::Input::TapKey(engine::KeyCode::Escape);
        Frames(2, 1.0f / 60.0f);  // down in one frame, up in the next
    }
};

struct BackKeyCase {
    const char* name;
    engine::RuntimePlatform platform;
    const char* expected;
};

// Joins the host fixture with a platform parameter, while plain TEST_F cases can go on using the
// base class.
class HostBackKeyPlatformTest : public HostBackKeyTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(HostBackKeyPlatformTest, ForwardedOnAndroidOnly) {
    // The platform is set before Boot, so the host starts up on it as well as handling the key on
    // it.
    engine::Application::SetPlatform(GetParam().platform);
    PrefsHelper::SetInt("ReqNet", 1);  // an installation that probed already: no probe wait on iOS
    Script("main", kRegisterTwoHandlers);
    Boot();
    Frames(6, 1.0f / 60.0f);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    TapBack();
    EXPECT_EQ(LuaGlobal<std::string>("presses"), GetParam().expected);
    // A second press must reach the same handlers again: "ab" grows to "abab" on Android, and an
    // empty string stays empty elsewhere.
    TapBack();
    EXPECT_EQ(LuaGlobal<std::string>("presses"), std::string(GetParam().expected) + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Platforms, HostBackKeyPlatformTest,
                         ::testing::Values(BackKeyCase{"Android", engine::RuntimePlatform::Android, "ab"},
                                           BackKeyCase{"iOS", engine::RuntimePlatform::IPhonePlayer, ""},
                                           BackKeyCase{"OSX", engine::RuntimePlatform::OSXPlayer, ""},
                                           BackKeyCase{"Windows", engine::RuntimePlatform::WindowsPlayer, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostBackKeyTest, PressWithoutHandlerIsDroppedNotReplayed) {
    Script("main", "presses = ''");
    Boot();
    Frames(6, 1.0f / 60.0f);
    TapBack();  // nobody listens
    EXPECT_TRUE(Game::onAndroidBackKey().empty());

    // The handler is added after the unheard press. The frames that follow contain no new key, so
    // a stored press would show up here as an "x".
    ASSERT_TRUE(Game::currentLuaEnv()->DoString(
        "XLuaHelper.RegistOnAndroidBackKey(function() presses = presses .. 'x' end)").ok);
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(LuaGlobal<std::string>("presses"), "");
    TapBack();
    EXPECT_EQ(LuaGlobal<std::string>("presses"), "x");
}

TEST_F(HostBackKeyTest, CleanupForgetsHandlersAndAFailingHandlerDoesNotStopTheOthers) {
    // The failing handler is registered first, so the "b" proves that the loop went on past the
    // error, which must also reach the log.
    Script("main", R"(
        presses = ""
        XLuaHelper.RegistOnAndroidBackKey(function() error("handler failed") end)
        XLuaHelper.RegistOnAndroidBackKey(function() presses = presses .. "b" end)
    )");
    Boot();
    Frames(6, 1.0f / 60.0f);
    TapBack();
    EXPECT_EQ(LuaGlobal<std::string>("presses"), "b");
    EXPECT_TRUE(log_.Contains("handler failed"));

    // Cleanup must empty the list. The script global can still be read afterwards, and it stays at
    // "b" because the next press finds no handler.
    Game::Cleanup();
    EXPECT_TRUE(Game::onAndroidBackKey().empty());
    TapBack();
    EXPECT_EQ(LuaGlobal<std::string>("presses"), "b");
}

}  // namespace
}  // namespace host_test
