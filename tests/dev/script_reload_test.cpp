// Lua modules reloaded in a running game: state and captured tables survive, a
// broken save leaves the old code running, the __reload hook carries locals, and
// what cannot be swapped restarts the game in process.
#include "dev_fixture.h"

namespace dev_test {
namespace {

class ScriptReloadTest : public DevTest {};

// Three things could pass for a reload here: a restart, a fresh counter table, or a copied api
// table. Each has its own check below, as the version global alone would not tell them apart.
TEST_F(ScriptReloadTest, NewFunctionRunsWithTheCounterAndCapturedTablesKept) {
    Start();
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 1; }));
    ASSERT_TRUE(LuaTrue("require('counter').count > 2"));
    // Sampled before the write, so a count that started over at the reload falls short of it.
    const int before = Global<int>("frames");
    Write(std::string(kLua) + "counter.lua", Counter(2));

    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 2; })) << "the new tick never ran";
    // The frame task called the new function through the one it captured at boot.
    EXPECT_TRUE(LuaTrue("require('counter').count >= " + std::to_string(before)));
    // Lua compares tables by identity, so an equal copy would fail: the table holder captured at
    // boot must be the very one the module still returns.
    EXPECT_TRUE(LuaTrue("require('holder').api == require('counter').api"));
    EXPECT_EQ(Lines("[dev] Assets/Code/Lua/counter.lua changed: reloaded module counter (1 functions)"), 1);
    // A restart would also run the new file and set version to 2; these two counters show it was a
    // swap.
    EXPECT_EQ(session_->reloads(), 1);
    EXPECT_EQ(session_->restarts(), 0);
}

TEST_F(ScriptReloadTest, SyntaxErrorKeepsTheOldCodeUntilTheFileIsMended) {
    Start();
    Write(std::string(kLua) + "counter.lua", "local M = {\nfunction M.api.tick() version = 3 end\nreturn M\n");
    ASSERT_TRUE(StepUntil([this] { return Lines("[dev] Assets/Code/Lua/counter.lua:2: ") == 1; }));
    EXPECT_TRUE(log_.Contains("(the old counter keeps running)"));
    EXPECT_NE(session_->overlay().shown().find("counter.lua:2:"), std::string::npos);
    // Sampled after the error is logged, so the further frames prove the game still runs past the
    // failed reload.
    const int frames = Global<int>("frames");
    ASSERT_TRUE(StepUntil([frames] { return Global<int>("frames") > frames + 3; }));
    EXPECT_EQ(Global<int>("version"), 1);

    // Version 4 differs from the 3 in the broken source, so reaching it can only come from the
    // mended file.
    Write(std::string(kLua) + "counter.lua", Counter(4));
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 4; }));
    EXPECT_EQ(session_->overlay().shown(), "");
    EXPECT_TRUE(LuaTrue("require('holder').api == require('counter').api"));
}

TEST_F(ScriptReloadTest, FailingChunkOrHookKeepsTheOldModule) {
    Start();
    // The first source fails while the chunk runs. The second runs to its end and returns a module
    // whose tick would set version to 9, then fails in the hook, so a module installed too early
    // shows up as 9.
    const std::pair<const char*, const char*> cases[] = {
        {"error in the chunk", "local M = { api = {} }\nerror('no such thing')\nreturn M\n"},
        {"error in the hook",
         "local M = { api = {} }\nfunction M.api.tick() version = 9 end\n"
         "function M.__reload(old) error('cannot carry') end\nreturn M\n"},
    };
    int line = 0;
    for (const auto& [what, source] : cases) {
        Write(std::string(kLua) + "counter.lua", source);
        // The log keeps the earlier case's line, so the first case waits for a count above 0 and
        // the second for one above 1.
        ASSERT_TRUE(StepUntil([&] { return log_.Count("[dev] Assets/Code/Lua/counter.lua:") > line; })) << what;
        ++line;
        // Gives a wrongly installed tick time to run before the version is read.
        StepFor(0.1);
        EXPECT_EQ(Global<int>("version"), 1) << what;
    }
}

TEST_F(ScriptReloadTest, ReloadHookCarriesTheOldChunksLocals) {
    // Both files are written before Start, so the first run loads them; holder's loop then leaves
    // the local hits at 5.
    Write(std::string(kLua) + "hits.lua",
          "local hits = 0\nlocal M = {}\nfunction M.hit() hits = hits + 1 end\n"
          "function M.hits() return hits end\nreturn M\n");
    Write(std::string(kLua) + "holder.lua",
          "local hits = require 'hits'\nfor i = 1, 5 do hits.hit() end\n"
          "return { api = require('counter').api }\n");
    Start();
    ASSERT_TRUE(LuaTrue("require('hits').hits() == 5"));
    Write(std::string(kLua) + "hits.lua",
          "local hits = 0\nlocal M = { label = 'new' }\nfunction M.hit() hits = hits + 10 end\n"
          "function M.hits() return hits end\n"
          "function M.__reload(old) hits = old.hits() end\nreturn M\n");
    // Only the new source has a label, so this waits for the swap without touching hits.
    ASSERT_TRUE(StepUntil([] { return LuaTrue("require('hits').label == 'new'"); }));
    EXPECT_TRUE(LuaTrue("require('hits').hits() == 5"));
    // 5 carried over plus the new step of 10 gives 15. The old hit would give 6, and new code
    // without the hook's carry 10.
    EXPECT_TRUE(LuaTrue("(function() require('hits').hit() return require('hits').hits() == 15 end)()"));
    EXPECT_TRUE(log_.Contains("reloaded module hits (2 functions, __reload)"));
}

// The new chunk's functions see the table the game keeps, not the one the chunk made.
TEST_F(ScriptReloadTest, NewFunctionsWriteToTheKeptTable) {
    Start();
    // The new chunk builds its own M with count 0, and both functions reach the count through that
    // local M.
    Write(std::string(kLua) + "counter.lua",
          "local M = { api = {}, count = 0 }\nfunction M.api.tick() M.count = M.count + 1; version = 5 end\n"
          "function M.api.double() M.count = M.count * 2 end\nreturn M\n");
    ASSERT_TRUE(StepUntil([] { return Global<int>("version") == 5; }));
    // Were double still bound to the chunk's own table, c.count would stay at n. The n > 2 test
    // keeps 0 == 2 * 0 from passing.
    EXPECT_TRUE(
        LuaTrue("(function() local c = require('counter'); local n = c.count; c.api.double() "
                "return c.count == 2 * n and n > 2 end)()"));
}

TEST_F(ScriptReloadTest, EntryModuleSettingsAndShownSceneRestartInProcess) {
    Start();
    struct Case {
        const char* file;
        std::string content;
        const char* why;
    };
    // The cases share one session and their files stay changed. The scene gains just a trailing
    // newline, so its content means the same and the write alone must cause the restart.
    const Case cases[] = {
        {"Assets/Code/Lua/main.lua", std::string(kMain) + "\nrestarted = true\n", "the entry module cannot be swapped"},
        {"settings.json", R"({ "gateway": { "host": "127.0.0.1:1" }, "update": { "parallelDownloads": 6 } })",
         "settings are read at boot"},
        {"Assets/Linked/Scenes/Loader.scene.json", std::string(kLoaderScene) + "\n", "scene Loader is shown"},
    };
    int restarts = 0;
    for (const Case& c : cases) {
        // Counted before the write because the log still holds the lines of earlier restarts; the
        // wait is for one more.
        const int reloaded = Lines("[GameReloader] reloaded");
        Write(c.file, c.content);
        ASSERT_TRUE(StepUntil([&] { return Lines("[GameReloader] reloaded") > reloaded; })) << c.file;
        EXPECT_EQ(session_->restarts(), ++restarts) << c.file;
        EXPECT_TRUE(log_.Contains(std::string(c.file) + " changed: restarting the game in process (" + c.why))
            << c.file;
        // The new run goes on: its scripts count again.
        ASSERT_TRUE(StepUntil([] { return Global<int>("frames") > 2; })) << c.file;
    }
    // Set by the main.lua of the first case, and still true after two more restarts because each
    // run executes that file again.
    EXPECT_TRUE(Global<bool>("restarted"));
}

}  // namespace
}  // namespace dev_test
