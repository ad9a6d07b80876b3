// A script closing its own environment with Game.DisposeLuaEnv: the call returns,
// the script goes on to its end, and the environment closes afterwards, between
// frames. What the scripts left behind (back-key handlers, frame tasks) then
// calls nothing.
#include "host_fixture.h"

#include "engine/input.h"

namespace host_test {
namespace {

// Every script logs "went on" after its call, then keeps using the state.
struct DisposeCase {
    const char* name;
    const char* mainSource;
    bool pressBack;  // the call sits in a back-key handler
};

class HostDisposeLuaTest : public HostTest, public ::testing::WithParamInterface<DisposeCase> {};

TEST_P(HostDisposeLuaTest, ClosesAfterTheCallingScriptReturns) {
    const DisposeCase& c = GetParam();
    Script("main", c.mainSource);
    Boot();
    Frames(6, 1.0f / 60.0f);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    if (c.pressBack) engine::Input::TapKey(engine::KeyCode::Escape);

    int calledInFrame = -1;
    for (int frame = 0; frame < 10 && Game::currentLuaEnv(); ++frame) {
        Frames(1, 1.0f / 60.0f);
        if (calledInFrame < 0 && log_.Count("went on") > 0) calledInFrame = frame;
    }
    ASSERT_GE(calledInFrame, 0) << "the script never called";
    EXPECT_EQ(Game::currentLuaEnv(), nullptr) << "the environment was not disposed";
    EXPECT_EQ(log_.Count("went on"), 1);
    EXPECT_EQ(log_.Count("used the state"), 1) << "the rest of the script ran on an open state";

    // What the scripts registered stays registered but calls nothing now.
    const int resumes = log_.Count("task resumed");
    for (int i = 0; i < 3; ++i) {
        engine::Input::TapKey(engine::KeyCode::Escape);
        Frames(2, 1.0f / 60.0f);
    }
    EXPECT_EQ(log_.Count("task resumed"), resumes) << "a frame task resumed on the closed state";
    EXPECT_EQ(log_.Count("pressed after dispose"), 0);
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
    EXPECT_EQ(HostCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, HostDisposeLuaTest,
    ::testing::Values(
        DisposeCase{"EntryScript", R"(
            XLuaHelper.RegistOnAndroidBackKey(function() GLog.Info("pressed after dispose") end)
            Game.DisposeLuaEnv()
            GLog.Info("went on")
            local t = {}
            for i = 1, 1000 do t[i] = tostring(i) end
            GLog.Info("used the state " .. #t)
        )", false},
        DisposeCase{"BackKeyHandlerCalledTwice", R"(
            local disposed = false
            XLuaHelper.RegistOnAndroidBackKey(function()
                if disposed then GLog.Info("pressed after dispose") return end
                disposed = true
                Game.DisposeLuaEnv()
                Game.DisposeLuaEnv()  -- the second one finds nothing left to close
                GLog.Info("went on")
                collectgarbage()
                GLog.Info("used the state " .. string.rep("x", 3))
            end)
        )", true},
        DisposeCase{"FrameTask", R"(
            CoroutineHelper.Run(function()
                coroutine.yield()
                Game.DisposeLuaEnv()
                GLog.Info("went on")
                GLog.Info("used the state " .. select("#", coroutine.running()))
                while true do
                    coroutine.yield()
                    GLog.Info("task resumed")
                end
            end)
        )", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host_test
