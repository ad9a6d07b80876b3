// The environment: chunks, loaders, calls from C++ with their failures, disposal.
#include "lua/lua_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "sample_classes.h"
#include "support/test_env.h"

namespace {

using ::testing::HasSubstr;
using testing_support::LogCapture;
using testing_support::TempDir;

// Copies by length and not up to a zero byte, which matters for the output of string.dump further
// down, as binary data may contain zeros.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(LuaEnv, GlobalsAndChunks) {
    LogCapture log;
    lua::LuaEnv env;
    EXPECT_TRUE(env.SetGlobal("_ANDROID", true));
    env.SetGlobal("name", std::string("salvo"));
    EXPECT_TRUE(env.GetGlobal<bool>("_ANDROID"));
    EXPECT_EQ("salvo", env.GetGlobal<std::string>("name"));
    EXPECT_EQ(3, env.DoString<int>("return 1 + 2").value);
    // A missing global gives the type's default value and logs nothing: the single error counted
    // at the end of this test belongs to the bad chunk.
    EXPECT_EQ(0, env.GetGlobal<int>("missing"));

    auto bad = env.DoString("this is not lua", "chunk");
    EXPECT_FALSE(bad.ok);
    // Lua shows a chunk name given as plain text in the form [string "..."], followed by the line
    // number.
    EXPECT_THAT(bad.error, HasSubstr("[string \"chunk\"]:1:"));
    ASSERT_EQ(1u, log.Errors().size());
}

TEST(LuaEnv, ScriptErrorReachesCallerAndLogWithTraceback) {
    LogCapture log;
    lua::LuaEnv env;
    // Two nested functions, so that the traceback has more than one frame: it must name inner,
    // where the error is raised, and outer, which was called from C++.
    env.DoString("function inner() error('went wrong') end function outer() inner() end");
    auto r = env.Call("outer");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.error, HasSubstr("went wrong"));
    EXPECT_THAT(r.error, HasSubstr("stack traceback"));
    EXPECT_THAT(r.error, HasSubstr("in function 'inner'"));
    ASSERT_EQ(1u, log.Errors().size()) << "one line per failure";
    // The log line starts with the name that was called, followed by the same kind of traceback
    // that the caller receives in r.error.
    EXPECT_THAT(log.Errors()[0], HasSubstr("[Lua] outer: "));
    EXPECT_THAT(log.Errors()[0], HasSubstr("in function 'outer'"));
}

TEST(LuaEnv, TableFunctionsCalledByNameWithConversions) {
    LogCapture log;
    lua::LuaEnv env;
    auto entity = env.DoString<lua::LuaTable>(R"(
        local e = { hp = 10 }
        function e.Scale(a, b) return a * b end
        function e:Hit(d) self.hp = self.hp - d; return self.hp > 0 end
        e.list = { 'a', 'b' }
        return e
    )").value;
    ASSERT_TRUE(entity.IsTable());
    // Call passes just the arguments given, while CallMethod puts the table in front as self.
    // Hit(4) therefore takes hp from 10 to 6 and gives true, and Hit(7) takes it to -1 and gives
    // false.
    EXPECT_EQ(12.0f, entity.Call<float>("Scale", 3, 4.0f).value);
    EXPECT_TRUE(entity.CallMethod<bool>("Hit", 4).value);
    EXPECT_EQ(6, entity.Get<int>("hp"));
    EXPECT_FALSE(entity.CallMethod<bool>("Hit", 7).value);
    EXPECT_TRUE(entity.HasFunction("Scale"));
    EXPECT_FALSE(entity.HasFunction("hp"));
    // Lua arrays count from 1, so index 2 is 'b'.
    EXPECT_EQ("b", entity.Get<lua::LuaTable>("list").Get<std::string>(2));
    EXPECT_TRUE(entity.Set("hp", 50));
    EXPECT_EQ(50, entity.Get<int>("hp"));

    // A function missing from the table is a reported failure, not a crash.
    auto missing = entity.Call<int>("Nope");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(0, missing.value);
    // A result that does not convert is reported too.
    auto wrong = entity.Call<int>("Scale", std::string("x"), 2);
    EXPECT_FALSE(wrong.ok);
    // Two failed calls make two lines: the missing "Nope", and Scale given 'x', which Lua can't
    // multiply.
    EXPECT_EQ(2u, log.Errors().size());

    // Values and tables go into Lua as themselves.
    lua::LuaFunction same = env.DoString<lua::LuaFunction>("return function(a, b) return rawequal(a, b) end").value;
    // rawequal ignores metamethods, so true means that both arguments arrive as the very same
    // table and not as copies.
    EXPECT_TRUE(same.Call<bool>(entity, entity).value);
    // The vector reaches the script with fields x, y and z: 1 + 2 + 3 = 6.
    EXPECT_EQ(6.0f, env.DoString<lua::LuaFunction>("return function(v) return v.x + v.y + v.z end")
                        .value.Call<float>(glm::vec3(1, 2, 3))
                        .value);
}

TEST(LuaEnv, MetatableIndexErrorsStayProtected) {
    LogCapture log;
    lua::LuaEnv env;
    // Reading any absent field of this table runs a function that raises an error. Both reading a
    // value and looking up a function to call must catch it, or the error would leave Lua outside
    // a protected call.
    auto t = env.DoString<lua::LuaTable>("return setmetatable({}, { __index = function() error('no way') end })").value;
    // The error turns into the default value 0 and one log line. The failed call below adds the
    // second.
    EXPECT_EQ(0, t.Get<int>("x"));
    EXPECT_FALSE(t.Call("f").ok);
    EXPECT_EQ(2u, log.Errors().size());
    // The lookup by name must respect __index: Speak exists only in the base table and is still
    // found.
    auto inherited = env.DoString<lua::LuaTable>(
        "local base = { Speak = function() return 'hi' end } return setmetatable({}, { __index = base })").value;
    EXPECT_EQ("hi", inherited.Call<std::string>("Speak").value);
}

// Field names are cached as interned strings: every name must still reach its own
// function, whatever its length, its buffer, or names that share their first and last bytes.
TEST(LuaEnv, FunctionsCalledByNameReachTheirOwnFunction) {
    LogCapture log;
    lua::LuaEnv env;
    // Picked to catch mistaken matches: the empty name, names that are prefixes of others, a pair
    // that differs only in its ninth byte, and lengths 40 and 41, which lie on either side of
    // Lua's usual limit for interned strings.
    std::vector<std::string> names = {"", "a", "ab", "abc", "abcd", "Update", "OnEnable", "OnDisable",
                                      "LateUpdateFixed", "LateUpdateFixed2",
                                      "aaaaaaaaXaaaaaaaa", "aaaaaaaaYaaaaaaaa",  // differ in the middle only
                                      std::string(40, 'n'), std::string(41, 'n'), std::string(64, 'n')};
    for (int i = 0; i < 150; ++i) names.push_back("Handler" + std::to_string(i));  // more than the cache holds
    lua::LuaTable t = env.NewTable();
    // Each function returns the name it was stored under, so a call that reaches the wrong
    // function gives itself away through its result.
    lua::LuaFunction make = env.DoString<lua::LuaFunction>("return function(n) return function() return n end end").value;
    for (const std::string& name : names) t.Set(name, make.Call<lua::LuaFunction>(name).value);

    // Different names pass through the same string object, often at the same address. A cache that
    // trusted the address instead of the content would return the function of an earlier name.
    std::string buffer;  // one buffer reused for every name
    // The second round meets a cache already filled by the first. With 165 names, more than it
    // holds, entries have also been pushed out and must be looked up again.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : names) {
            buffer = name;
            EXPECT_EQ(name, t.Call<std::string>(buffer).value) << "length " << name.size();
        }
    }
    EXPECT_TRUE(log.Errors().empty());
}

// Every way a call can end leaves the stack as it found it.
TEST(LuaEnv, CallsLeaveTheStackBalanced) {
    LogCapture log;
    lua::LuaEnv env;
    lua_State* L = env.State();
    // Each member stands for one way a call can go: a method that changes state, a function found
    // through __index, one that raises an error, and one whose result doesn't convert to int.
    auto t = env.DoString<lua::LuaTable>(R"(
        local t = setmetatable({ n = 0 }, { __index = { Inherited = function() return 1 end } })
        function t:Add(d) self.n = self.n + d return self.n end
        function t.Fail() error('boom') end
        function t.Text() return 'x' end
        return t
    )").value;
    // A table handle around the number 5, so that calling a field by name fails before any
    // function is found.
    auto notATable = lua::LuaTable(env.DoString<lua::LuaRef>("return 5").value);
    auto fn = env.GetGlobal<lua::LuaFunction>("tostring");
    // Taken after the handles have been made, so that the loop compares against the stack as the
    // calls find it.
    const int top = lua_gettop(L);
    for (int i = 0; i < 3; ++i) {
        // n lives on in the table between passes, so Add gives 1, 2 and 3, which is i + 1.
        EXPECT_EQ(i + 1, t.CallMethod<int>("Add", 1).value);
        EXPECT_EQ(1, t.Call<int>("Inherited").value);
        EXPECT_FALSE(t.Call("Fail").ok);
        EXPECT_FALSE(t.Call<int>("Text").ok) << "result does not convert";
        EXPECT_FALSE(t.Call("Missing").ok);
        EXPECT_FALSE(notATable.Call("f").ok);
        EXPECT_EQ("7", fn.Call<std::string>(7).value);
        EXPECT_FALSE(env.DoString("not lua").ok);
        // Checked in every pass, so a slot left behind shows up at once and can't be evened out by
        // a later call.
        EXPECT_EQ(top, lua_gettop(L));
    }
    // Five calls fail in each pass (Fail, Text, Missing, the call on 5 and the bad chunk), and
    // three passes make 15.
    EXPECT_EQ(15u, log.Errors().size()) << "one line per failure";
}

TEST(LuaEnv, CustomLoaderThenLuasOwnSearchers) {
    TempDir dir;
    dir.Write("ondisk.lua", "return 'from disk'");
    lua::LuaEnv env;
    std::vector<std::string> asked;
    // An empty optional means "not mine" and lets the search go on to package.path. Returned bytes
    // end the search, even when they don't compile, as "broken" shows.
    env.AddLoader([&](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
        asked.emplace_back(name);
        // Lua passes the module's name to the chunk as its first argument, so the field name
        // becomes "custom".
        if (name == "custom") return Bytes("return { where = 'custom', name = ... }");
        if (name == "broken") return Bytes("return {");
        return std::nullopt;
    });
    env.SetGlobal("dir", dir.str());
    env.DoString("package.path = dir .. '/?.lua'; package.preload.pre = function() return 'preloaded' end");

    EXPECT_EQ("custom", env.DoString<std::string>("return require('custom').where").value);
    EXPECT_EQ("custom", env.DoString<std::string>("return require('custom').name").value);
    EXPECT_EQ("from disk", env.DoString<std::string>("return require('ondisk')").value);
    EXPECT_EQ("preloaded", env.DoString<std::string>("return require('pre')").value);
    // 'pre' is never asked for because package.preload comes before the custom loader. "custom"
    // appears once although it is required twice, since the second require finds it in
    // package.loaded.
    EXPECT_EQ((std::vector<std::string>{"custom", "ondisk"}), asked) << "preload first, modules cached";

    LogCapture log;
    auto absent = env.DoString("require('absent')");
    EXPECT_FALSE(absent.ok);
    // The message gathers the misses of the searchers in turn, so it names both the custom loader
    // and the file that was tried on package.path.
    EXPECT_THAT(absent.error, HasSubstr("no script 'absent' from the custom loader"));
    EXPECT_THAT(absent.error, HasSubstr("absent.lua"));
    auto broken = env.DoString("require('broken')");
    EXPECT_THAT(broken.error, HasSubstr("error loading module 'broken'"));
}

TEST(LuaEnv, LoaderErrorsCarryTheModuleNameInTracebacks) {
    LogCapture log;
    lua::LuaEnv env;
    // This loader is added without file names, so its chunks are named after the module. The field
    // access on nil stands in the second line, which gives "a.b:2:".
    env.AddLoader([](std::string_view) { return std::optional(Bytes("local x = nil\nreturn x.field")); });
    auto r = env.DoString("require('a.b')");
    EXPECT_THAT(r.error, HasSubstr("a.b:2:"));
}

// A result of the wrong type is named the way scripts name types, never by a C++ mangled name.
TEST(LuaEnv, UnfitResultsNameTheLuaFacingType) {
    // Registers the sample classes. The case that expects "Sample.Widget" depends on it, as that
    // name belongs to the binding and not to C++.
    sample::AddSamples();
    LogCapture log;
    lua::LuaEnv env;
    auto table = env.DoString<lua::LuaFunction>("return function() return {} end").value;
    auto text = env.DoString<lua::LuaFunction>("return function() return 'x' end").value;
    // The calls run while the array is being filled; the loop afterwards only compares the error
    // texts.
    struct Case {
        std::string error;
        const char* want;
    } const cases[] = {
        {table.Call<std::string>().error, "result is a table, which does not convert to string"},
        {table.Call<int>().error, "result is a table, which does not convert to integer"},
        {table.Call<float>().error, "which does not convert to number"},
        {text.Call<std::vector<std::string>>().error, "result is a string, which does not convert to string[]"},
        {text.Call<std::shared_ptr<sample::Widget>>().error,
         "result is a string, which does not convert to Sample.Widget"},
        {text.Call<lua::LuaTable>().error, "which does not convert to table"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(c.error, HasSubstr(c.want));
        // "NSt" is how mangled names of many standard library types begin under the Itanium ABI,
        // so its presence would mean that a raw C++ type name had slipped into the message.
        EXPECT_THAT(c.error, ::testing::Not(HasSubstr("NSt"))) << c.error;
    }
}

// Scripts come by hot update: every way of loading one takes text only, and a
// precompiled chunk is refused with one line.
TEST(LuaEnv, PrecompiledChunksAreRefusedEverywhere) {
    LogCapture log;
    TempDir dir;
    lua::LuaEnv env;
    // A real precompiled chunk made by the same Lua, so it would be a valid one to load. A refusal
    // therefore comes from its kind and not from damaged data.
    const std::string dumped = env.DoString<std::string>("return string.dump(function() return 42 end)").value;
    ASSERT_FALSE(dumped.empty());
    // The same bytes go out by three routes: this file for package.path, loadfile and dofile, the
    // loader below, and the global "dumped" for load.
    dir.Write("ondisk.lua", dumped);
    env.AddLoader([&](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "dumped") return Bytes(dumped);
        if (name == "text") return Bytes("return 7");
        return std::nullopt;
    });
    env.SetGlobal("dir", dir.str());
    env.SetGlobal("dumped", dumped);
    env.DoString("package.path = dir .. '/?.lua'");

    auto module = env.DoString("require('dumped')");
    EXPECT_THAT(module.error, HasSubstr("error loading module 'dumped': precompiled chunk refused"));
    // Cuts the message at the traceback and looks for a line break in what is left. Without a
    // traceback, find gives npos and substr keeps the whole message.
    EXPECT_EQ(std::string::npos, module.error.substr(0, module.error.find("\nstack traceback")).find('\n'))
        << "one line: " << module.error;
    // The wording tells the routes apart: the custom loader and DoString say "precompiled chunk
    // refused", while Lua's own file searcher and load give Lua's stock message.
    EXPECT_THAT(env.DoString("require('ondisk')").error, HasSubstr("attempt to load a binary chunk"));
    EXPECT_THAT(env.DoString(dumped).error, HasSubstr("precompiled chunk refused"));
    // Asking for mode 'b' or 'bt' doesn't bring binary chunks back. load and loadfile return nil
    // and a message, so select(2, ...) picks the message; dofile raises an error and therefore
    // needs pcall.
    const char* refusedByLoad[] = {
        "return select(2, load(dumped))",
        "return select(2, load(dumped, 'x', 'b'))",
        "return select(2, load(dumped, 'x', 'bt', {}))",
        "return select(2, loadfile(dir .. '/ondisk.lua', 'b'))",
        "return select(2, pcall(dofile, dir .. '/ondisk.lua'))",
    };
    for (const char* code : refusedByLoad)
        EXPECT_THAT(env.DoString<std::string>(code).value, HasSubstr("attempt to load a binary chunk")) << code;

    EXPECT_EQ(7, env.DoString<int>("return require('text')").value) << "text still loads";
    EXPECT_EQ(3, env.DoString<int>("return load('return 1 + 2')()").value);
    // The chunk reads v from the table passed as fourth argument. If that argument were lost on
    // the way, v would be nil instead of 5.
    EXPECT_EQ(5, env.DoString<int>("return load('return v', 'x', 'b', { v = 5 })()").value) << "the env argument kept";
    // load also takes a function that supplies the text in pieces. The coroutine yields one piece,
    // and its end without a value ends the chunk.
    EXPECT_EQ(9, env.DoString<int>("return load(coroutine.wrap(function() coroutine.yield('return 9') end))()").value);
}

// An empty repetition is answered at once however large the count; the rest is stock.
TEST(LuaEnv, StringRepOfNothingDoesNotLoop) {
    lua::LuaEnv env;
    // An empty string with a separator is not an empty result: three repetitions need two
    // separators, "--". Only when both are empty may the count be ignored, and 1 << 40 or
    // math.maxinteger must then return without looping.
    const std::pair<const char*, const char*> cases[] = {
        {"return (''):rep(1 << 40)", ""},
        {"return string.rep('', math.maxinteger, '')", ""},
        {"return ('ab'):rep(3, ',')", "ab,ab,ab"},
        {"return (''):rep(3, '-')", "--"},
        {"return ('x'):rep(-5)", ""},
        {"return select(2, pcall(string.rep, 'x', 1 << 62))", "resulting string too large"},
        {"return select(2, pcall(string.rep, 'x'))", "bad argument #2 to"},
    };
    for (const auto& [code, expected] : cases) {
        auto r = env.DoString<std::string>(code);
        ASSERT_TRUE(r.ok) << code << ": " << r.error;
        EXPECT_THAT(r.value, HasSubstr(expected)) << code;
        // HasSubstr("") matches any string, so the rows that expect nothing need an exact
        // comparison as well.
        if (!*expected) {
            EXPECT_EQ("", r.value) << code;
        }
    }
}

// Callbacks the framework keeps are released by Dispose and call nothing afterwards.
TEST(LuaEnv, DisposeReleasesDelegatesAndLaterCallsDoNothing) {
    sample::AddSamples();
    LogCapture log;
    // Three rounds with a fresh environment each, so that anything a disposed environment left in
    // the static hooks would disturb the next round.
    for (int cycle = 0; cycle < 3; ++cycle) {
        sample::Hooks::Clear();
        lua::LuaEnv env;
        env.DoString(R"(
            count = 0
            for i = 1, 5 do Sample.Hooks.Add(function(v) count = count + v end) end
            Sample.Hooks.SetPredicate(function() return true end)
            keep = Sample.Widget.Adder(1)   -- a C++ callable owned by Lua
        )");
        // Five functions passed to Hooks.Add and one predicate make 6. The callable from Adder
        // isn't counted: it goes the other way, from C++ into Lua.
        EXPECT_EQ(6u, env.DelegateCount());
        sample::Hooks::Fire(2);
        // Each of the five callbacks adds 2, which gives 10.
        EXPECT_EQ(10, env.GetGlobal<int>("count"));
        // These two handles outlive the Lua state they refer to. After Dispose the table must read
        // as nil and the function must fail, without touching the closed state.
        lua::LuaTable t = env.NewTable();
        lua::LuaFunction f = env.DoString<lua::LuaFunction>("return function() return 1 end").value;

        env.Dispose();
        EXPECT_TRUE(env.IsDisposed());
        EXPECT_EQ(0u, env.DelegateCount());
        // The hooks still hold their five callbacks, which must now do nothing: the state in which
        // they would count no longer exists.
        sample::Hooks::Fire(2);
        EXPECT_FALSE(sample::Hooks::predicate()) << "default result after dispose";
        EXPECT_TRUE(t.IsNil());
        EXPECT_FALSE(f.Call<int>().ok);
        EXPECT_FALSE(env.DoString("return 1").ok);
        env.Dispose();  // twice is fine
    }
    sample::Hooks::Clear();
    // Calls after Dispose report failure only through their result. Neither the function nor the
    // chunk that was refused above writes a log line.
    EXPECT_TRUE(log.Errors().empty());
}

TEST(LuaEnv, PrintGoesToTheEngineLog) {
    LogCapture log;
    lua::LuaEnv env;
    env.DoString("print('a', 1, nil, true)");
    // Arguments are joined by tabs, as in Lua's own print, with nil and true written out. One call
    // makes one entry at the info level.
    EXPECT_EQ((std::vector<std::string>{"I: a\t1\tnil\ttrue"}), log.All());
}

// Bound functions called from coroutines, and C++ calling back into Lua meanwhile.
TEST(LuaEnv, CoroutinesCallTheFrameworkAndGetCalledBack) {
    sample::AddSamples();
    LogCapture log;
    sample::Hooks::Clear();
    lua::LuaEnv env;
    // co() runs up to the yield, in the middle of the arguments for Widget. co(4) resumes there,
    // so the widget gets the value 4, and Fire calls back into Lua while the coroutine is still
    // running: "in:4" from Describe and "h4" from the hook.
    auto r = env.DoString<std::string>(R"(
        local got = {}
        local co = coroutine.wrap(function()
            Sample.Hooks.Add(function(v) got[#got + 1] = 'h' .. v end)
            local w = Sample.Widget('in', coroutine.yield())
            Sample.Hooks.Fire(w.value)
            return w:Describe()
        end)
        co()
        return co(4) .. ' ' .. table.concat(got, ',')
    )");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ("in:4 h4", r.value);
    // The coroutine has ended by now, but the callback registered inside it stays valid and can
    // still be called from C++.
    sample::Hooks::Fire(5);
    EXPECT_EQ(1u, env.DelegateCount());
    sample::Hooks::Clear();
    EXPECT_EQ(0u, env.DelegateCount()) << "a dropped callback leaves the environment's list";
}

TEST(LuaEnv, TickReleasesDroppedReferences) {
    lua::LuaEnv env;
    // Released slots hold free-list integers; count the tables still referenced.
    auto tablesInRegistry = [&] {
        return env.DoString<int>(
            "local n = 0 for _, v in pairs(debug.getregistry()) do if type(v) == 'table' then n = n + 1 end end return n")
            .value;
    };
    int before = tablesInRegistry();
    // Each handle dies at the end of its pass, yet its table stays referenced until Tick, so the
    // count is 100 higher at this point.
    for (int i = 0; i < 100; ++i) lua::LuaTable t = env.NewTable();
    EXPECT_EQ(before + 100, tablesInRegistry()) << "released on Tick, not at once";
    env.Tick();
    EXPECT_EQ(before, tablesInRegistry());
}

// A loader that names its modules' files: chunks carry the file, so a failure anywhere
// in a module reads "file:line" as the project holds it, and a missing one names the file.
TEST(LuaEnv, ModulesAreNamedAfterTheirFiles) {
    LogCapture log;
    lua::LuaEnv env;
    // The function turns a module name into its file, so "game.gun" gives
    // "Assets/Code/Lua/game/gun.lua". The text after it completes the message for a missing
    // module: "no file '...' in the test's scripts".
    lua::LuaEnv::ModuleFiles files{[](std::string_view name) {
                                       std::string path(name);
                                       for (char& c : path)
                                           if (c == '.') c = '/';
                                       return "Assets/Code/Lua/" + path + ".lua";
                                   },
                                   "the test's scripts"};
    env.AddLoader(
        [](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            if (name == "game.gun")
                return Bytes("local M = {}\nfunction M.Fire()\n  local ammo\n  return ammo.count\nend\nreturn M");
            if (name == "game.broken") return Bytes("local x = \n");
            if (name == "where") return Bytes("return select(2, ...)");
            return std::nullopt;
        },
        files);
    // The first two rows run the same code and look at different parts of the message: the place
    // of the error, and the traceback, which names the function by its module as 'game.gun.Fire'.
    struct Case {
        const char* code;
        const char* want;
    } const cases[] = {
        {"require('game.gun').Fire()", "Assets/Code/Lua/game/gun.lua:4: attempt to index a nil value (local 'ammo')"},
        {"require('game.gun').Fire()", "Assets/Code/Lua/game/gun.lua:4: in function 'game.gun.Fire'"},
        {"require('game.broken')", "error loading module 'game.broken':\n\tAssets/Code/Lua/game/broken.lua:2:"},
        {"require('game.absent')",
         "module 'game.absent' not found:\n\tno field package.preload['game.absent']\n"
         "\tno file 'Assets/Code/Lua/game/absent.lua' in the test's scripts"},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto r = env.DoString(c.code);
        EXPECT_FALSE(r.ok) << c.code;
        EXPECT_THAT(r.error, HasSubstr(c.want)) << c.code;
        ASSERT_EQ(1u, log.Errors().size()) << c.code;
        // Unlike a failed Call, whose log line puts the called name in front, a failed chunk is
        // logged with nothing between "[Lua] " and the error.
        EXPECT_EQ(log.Errors()[0], "[Lua] " + r.error) << "the message names its place itself";
    }
    // Lua hands a module two arguments, its name and the loader's extra value. select(2, ...)
    // returns the second.
    EXPECT_EQ("Assets/Code/Lua/where.lua", env.DoString<std::string>("return require('where')").value)
        << "the loader's second argument is the file";
    log.Clear();
    env.DoString("this is not lua");
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_THAT(log.Errors()[0], ::testing::StartsWith("[Lua] [string \"chunk\"]:1:")) << "no chunk-name prefix";
}

// Scripts find the game's modules only: the machine's Lua paths and C modules play no part,
// even when its environment points at them, so a game that runs here runs on a phone.
TEST(LuaEnv, ScriptsSeeNoModulesOfTheMachine) {
    TempDir dir;
    // The file exists, so require('cjson') would succeed if the environment variables had any
    // effect. Its absence below therefore means that the paths were ignored.
    dir.Write("sys/cjson.lua", "return 'a module of the machine'");
    ::setenv("LUA_PATH", (dir.str() + "/sys/?.lua").c_str(), 1);
    ::setenv("LUA_PATH_5_4", (dir.str() + "/sys/?.lua").c_str(), 1);
    ::setenv("LUA_CPATH_5_4", "/usr/lib/x86_64-linux-gnu/lua/5.4/?.so;/usr/lib/aarch64-linux-gnu/lua/5.4/?.so", 1);
    LogCapture log;
    // Created while the variables are set, since Lua reads them when its package library is
    // opened. They are removed right afterwards, so that later tests don't inherit them.
    lua::LuaEnv env;
    ::unsetenv("LUA_PATH");
    ::unsetenv("LUA_PATH_5_4");
    ::unsetenv("LUA_CPATH_5_4");
    EXPECT_EQ("", env.DoString<std::string>("return package.path").value);
    EXPECT_EQ("", env.DoString<std::string>("return package.cpath").value);
    // Stock Lua has four searchers; the two that look for C modules are gone here. No custom
    // loader is added in this test, so nothing else joins the list.
    EXPECT_EQ(2, env.DoString<int>("return #package.searchers").value) << "preload and package.path only";
    for (const char* module : {"cjson", "socket", "lfs"}) {
        auto r = env.DoString(std::string("require('") + module + "')");
        EXPECT_FALSE(r.ok) << module;
        EXPECT_THAT(r.error, HasSubstr(std::string("module '") + module + "' not found:"));
        EXPECT_THAT(r.error, ::testing::Not(HasSubstr("/usr/"))) << r.error;
        // An empty package.path must not turn into an attempt to open a file with an empty name.
        EXPECT_THAT(r.error, ::testing::Not(HasSubstr("no file ''"))) << r.error;
    }
    // loadlib is a way to native code that bypasses the searchers. It gives nil, a message and
    // "absent", which is Lua's answer where dynamic libraries aren't supported.
    auto loadlib = env.DoString<std::string>(
        "local f, msg, where = package.loadlib('/usr/lib/x86_64-linux-gnu/liblua5.4-cjson.so.0', 'luaopen_cjson')\n"
        "return tostring(f) .. ' ' .. where");
    EXPECT_EQ("nil absent", loadlib.value);
    // A script that puts the machine's modules back on cpath still loads none.
    auto cpath = env.DoString("package.cpath = '/usr/lib/x86_64-linux-gnu/lua/5.4/?.so'; require('cjson')");
    EXPECT_FALSE(cpath.ok);
}

}  // namespace
