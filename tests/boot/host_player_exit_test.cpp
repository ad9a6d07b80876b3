// The exit status of Player::Run when the scripts fail: a failed entry script
// fails the run (and ends an unbounded one at once), a script error in a later
// frame fails a bounded run, and keepGoing leaves the status at 0.
#include "host_fixture.h"

#include "boot/player.h"

namespace host_test {
namespace {

struct ExitCase {
    const char* name;
    const char* mainSource;  // nullptr: no entry module at all
    bool bounded;            // --frames 30, or no bound (the run must end by itself)
    bool keepGoing;
    int status;
    const char* line;  // the error line that gives the reason; nullptr: none
};

class HostPlayerExitTest : public HostTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(HostPlayerExitTest, StatusFollowsTheScripts) {
    const ExitCase& c = GetParam();
    if (c.mainSource) {
        Script("main", c.mainSource);
    } else {
        std::filesystem::remove(package_ / ("Resources/" + LuaFilePicker::AssetPath("main")));
    }
    Script("game.broken", "local x = = 1");
    Player::Options o;
    o.packageDir = package_.str();
    o.dataDir = data_.str();
    o.fixedDt = 1.0f / 60.0f;
    o.frames = c.bounded ? 30 : 0;
    o.keepGoing = c.keepGoing;

    EXPECT_EQ(Player::Run(o), c.status);
    const std::vector<std::string> errors = log_.Errors();
    ASSERT_FALSE(errors.empty());
    const std::string& last = errors.back();
    if (c.line) {
        EXPECT_NE(last.find(c.line), std::string::npos) << last;
    } else {
        EXPECT_EQ(last.find("salvo run:"), std::string::npos) << last;
    }
    if (c.bounded) {
        EXPECT_TRUE(log_.Contains("salvo run: stopped after 30 frames"));
    }
    EXPECT_EQ(engine::Engine::stats().liveObjects, 0);
}

constexpr const char* kEntry = "salvo run: the entry script 'main' failed";
constexpr const char* kLater = "salvo run: 1 script error in the run";
// Fail three frames after the entry script ran: in a function called after a
// wait, and inside a coroutine the framework resumes.
constexpr const char* kLaterError =
    "XLuaHelper.CloseBootScreen()\n"
    "XLuaHelper.Yieldk(WaitForSeconds(0.05), function() error('late failure') end)";
constexpr const char* kLaterCoroutineError =
    "XLuaHelper.CloseBootScreen()\n"
    "CoroutineHelper.Run(function() coroutine.yield(WaitForSeconds(0.05)) error('late failure') end)";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostPlayerExitTest,
    ::testing::Values(ExitCase{"SyntaxError", "local = 1", true, false, 1, kEntry},
                      ExitCase{"SyntaxErrorUnbounded", "local = 1", false, false, 1, kEntry},
                      ExitCase{"SyntaxErrorInRequiredModule", "require 'game.broken'", true, false, 1, kEntry},
                      ExitCase{"RuntimeError", "error('boom')", true, false, 1, kEntry},
                      ExitCase{"RuntimeErrorUnbounded", "error('boom')", false, false, 1, kEntry},
                      ExitCase{"MissingModule", "require 'game.absent'", true, false, 1, kEntry},
                      ExitCase{"MissingEntryModule", nullptr, false, false, 1, kEntry},
                      ExitCase{"ErrorInALaterFrame", kLaterError, true, false, 1, kLater},
                      ExitCase{"ErrorInALaterCoroutineFrame", kLaterCoroutineError, true, false, 1, kLater},
                      ExitCase{"SyntaxErrorKeepGoing", "local = 1", true, true, 0, nullptr},
                      ExitCase{"MissingModuleKeepGoing", "require 'game.absent'", true, true, 0, nullptr},
                      ExitCase{"ErrorInALaterFrameKeepGoing", kLaterError, true, true, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A script error the scripts catch themselves never reaches the host.
TEST_F(HostTest, ErrorsTheScriptsCatchLeaveTheStatusAlone) {
    Script("main",
           "XLuaHelper.CloseBootScreen()\nassert(not pcall(error, 'caught'))\n"
           "XLuaHelper.Yieldk(WaitForSeconds(0.05), function()\n"
           "  print('caught ' .. tostring(not pcall(require, 'game.absent'))) end)");
    Player::Options o;
    o.packageDir = package_.str();
    o.dataDir = data_.str();
    o.fixedDt = 1.0f / 60.0f;
    o.frames = 30;
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("caught true"));
    for (const std::string& e : log_.Errors()) EXPECT_EQ(e.find("salvo run:"), std::string::npos) << e;
}

}  // namespace
}  // namespace host_test
