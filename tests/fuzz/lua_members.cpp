// Every bound member (static functions, constructors, methods, properties and
// their setters) called from Lua with fuzzed values, in a fresh environment:
// the input picks the member and the values (edge numbers, strings, tables,
// vectors, functions, objects). Whatever a member refuses must come back as a
// Lua error, never a crash, an overflow or a leak.
#include <fuzzer/FuzzedDataProvider.h>
#include <lua.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "boot/register.h"  // links every floor, so every binding is registered
#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "fuzz_support.h"
#include "lua/lua_class.h"
#include "lua/lua_env.h"
#include "platform/platform_services.h"

namespace {

// Members that leave the process (network, the platform's SDK workers, quitting,
// restarting the game, the update) are not called: a fuzzed URL or a quit is no
// fault of the binding.
const std::set<std::string> kNotCalled = {
    "Application",
    "Game",
    "GameReloader",
    "Updater",
    "DownloadHelper",
    "WebDownloader",
    "DownloadFileHandler",
    "DownloadObb",
    "DownloadStrategy",
    "ProcessPackRes",
    "GameSDK",
    "SDKAccount",
    "GooglePlayAccount",
    "UMPSDK",
    "RewardAd",
    "RewardAdMax",
    "InterstitialAd",
    "InterstitialAdMax",
    "AdButton",
};

// The numbers cross into Lua, where the driver compares them as literals, so the order here and
// the tests there must change together. Kinds 1 to 4 need only the class; 5 to 7 first need an
// object. A method (5) is called twice: with the object as self, then with the fuzzed arguments
// alone, so that the first of them lands in the place of self.
enum Kind : int { kStatic = 1, kStaticGet, kStaticSet, kNew, kMethod, kGet, kSet };

struct Member {
    std::string cls, name;
    Kind kind;
};

// Flattens the registered classes into one list, built on the first call and kept for the process.
// The input picks by index, so adding or removing a binding can make a saved input reach a
// different member.
const std::vector<Member>& Members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> out;
        for (const lua::ClassInfo* c : lua::AllRegistered().classes) {
            // The match is on the exact class name and drops the class whole, its statics and
            // properties included.
            if (kNotCalled.count(c->name)) continue;
            for (const auto& s : c->statics) out.push_back({c->name, s.name, kStatic});
            for (const auto& p : c->staticProperties) {
                // A property yields one entry per accessor: a readable and writable one appears
                // twice, a read-only one once.
                if (!p.get.empty()) out.push_back({c->name, p.name, kStaticGet});
                if (!p.set.empty()) out.push_back({c->name, p.name, kStaticSet});
            }
            // However many constructor overloads there are, they share one entry; the fuzzed
            // arguments decide which of them, if any, fits.
            if (!c->constructors.overloads.empty()) out.push_back({c->name, "New", kNew});
            for (const auto& m : c->methods) out.push_back({c->name, m.name, kMethod});
            for (const auto& p : c->properties) {
                if (!p.get.empty()) out.push_back({c->name, p.name, kGet});
                if (!p.set.empty()) out.push_back({c->name, p.name, kSet});
            }
        }
        return out;
    }();
    return members;
}

// The driver: the only code that sees the member tables. An object to call a
// method on comes from the class's constructor, from AddComponent, from its
// Instance, or is a GameObject.
constexpr const char* kDriver = R"(
    local function resolve(path)
        local t = _G
        for part in path:gmatch('[^.]+') do
            if type(t) ~= 'table' then return nil end
            t = t[part]
        end
        return t
    end
    local function object(cls, T)
        if cls == 'GameObject' then return GameObject('fuzz') end
        local ok, v = pcall(function() return T() end)
        if ok and v ~= nil then return v end
        ok, v = pcall(function() return GameObject('fuzz'):AddComponent(cls) end)
        if ok and v ~= nil then return v end
        ok, v = pcall(function() return T.Instance end)
        if ok and v ~= nil then return v end
    end
    function Fuzz(cls, kind, name, args, n)
        local T = resolve(cls)
        if T == nil then return end
        if kind == 1 then pcall(T[name], table.unpack(args, 1, n))
        elseif kind == 2 then pcall(function() return T[name] end)
        elseif kind == 3 then pcall(function() T[name] = args[1] end)
        elseif kind == 4 then pcall(T.New, table.unpack(args, 1, n))
        else
            local self = object(cls, T)
            if self == nil then return end
            if kind == 5 then
                pcall(self[name], self, table.unpack(args, 1, n))
                pcall(self[name], table.unpack(args, 1, n))
            elseif kind == 6 then pcall(function() return self[name] end)
            else pcall(function() self[name] = args[1] end) end
        end
    end
)";

// Strings stay names inside the run's own folder: no separators, no parent.
std::string Name(FuzzedDataProvider& in) {
    std::string s = in.ConsumeRandomLengthString(48);
    for (char& c : s)
        if (c == '/' || c == '\\') c = '_';
    // Overwriting the second dot breaks the pair, and the search resumes at the same spot to catch
    // longer runs: "...." becomes "._.." and then "._._".
    for (size_t at = s.find(".."); at != std::string::npos; at = s.find("..", at)) s[at + 1] = '_';
    return s;
}

// Leaves exactly one value on the stack whichever case is taken, which the caller's lua_rawseti
// relies on to find the table just below. The luaL_dostring results can be ignored for that
// reason: a chunk that fails leaves its error message, still one value.
void PushValue(lua_State* L, FuzzedDataProvider& in) {
    // Values on both sides of the 32-bit limits, and some that change when narrowed: 256 cut to a
    // byte is 0, and 2^32 + 3 cut to 32 bits is 3.
    static const lua_Integer kIntegers[] = {0,
                                            1,
                                            -1,
                                            3,
                                            255,
                                            256,
                                            INT32_MAX,
                                            int64_t(INT32_MAX) + 1,
                                            INT32_MIN,
                                            int64_t(INT32_MIN) - 1,
                                            (int64_t(1) << 32) + 3,
                                            INT64_MAX,
                                            INT64_MIN};
    // Numbers that break careless conversions: 1e39 is finite as a double but beyond the range of
    // a float, 4294967296.0 is one past the largest uint32_t, and 9.3e18 is just past INT64_MAX,
    // about 9.22e18.
    static const double kFloats[] = {0.5,
                                     -0.0,
                                     1e10,
                                     1e30,
                                     -1e30,
                                     1e39,
                                     1e-310,
                                     4294967296.0,
                                     9.3e18,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
    // The range includes 14, which falls to the default case. Once the input is used up the
    // provider returns the lower bound, so the remaining arguments become nil.
    switch (in.ConsumeIntegralInRange(0, 14)) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.ConsumeBool()); break;
        case 2: lua_pushinteger(L, in.ConsumeIntegral<lua_Integer>()); break;
        case 3: lua_pushinteger(L, in.PickValueInArray(kIntegers)); break;
        case 4: lua_pushnumber(L, in.ConsumeFloatingPoint<double>()); break;
        case 5: lua_pushnumber(L, in.PickValueInArray(kFloats)); break;
        case 6: {
            const std::string s = Name(in);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case 7: lua_newtable(L); break;
        case 8: luaL_dostring(L, "return {1, 'two', 3.5}"); break;
        case 9: luaL_dostring(L, "return {x = 1, y = 2, z = 3}"); break;
        case 10: luaL_dostring(L, "return Vector3.New(1, 2, 3)"); break;
        case 11: luaL_dostring(L, "return function() end"); break;
        // A member that calls this back has a Lua error raised in the middle of its own work.
        case 12: luaL_dostring(L, "return function() error('from a fuzzed callback') end"); break;
        case 13: luaL_dostring(L, "return GameObject('arg')"); break;
        default: luaL_dostring(L, "return KeyCode"); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto& members = Members();
    // Besides having nothing to call, an empty list would make size() - 1 below wrap around.
    if (members.empty()) return 0;
    FuzzedDataProvider in(data, size);
    const auto dir = fuzz::FreshDir("members/a/b/c");
    // Needed on every run: FreshDir has removed and recreated the folder, so the working directory
    // of the previous run no longer exists under that path. Relative file names given to members
    // resolve here.
    if (::chdir(dir.c_str()) != 0) return 0;
    engine::Application::SetPackageRoot(dir.string());
    engine::Application::SetPersistentDataPath((dir / "data").string());
    {
        // The block ends the Lua environment before the resets below it, so the state is closed
        // while the engine and the platform services are still up.
        lua::LuaEnv env;
        lua_State* L = env.State();
        if (luaL_dostring(L, kDriver) != LUA_OK) fuzz::Fail();
        // Up to four calls share one environment, so a later call can meet globals and objects
        // changed by an earlier one. The loop stops when the bytes run out, as further picks would
        // all be the first member with no arguments.
        for (int call = 0; call < 4 && in.remaining_bytes() > 0; ++call) {
            const Member& m = members[in.ConsumeIntegralInRange<size_t>(0, members.size() - 1)];
            const int n = in.ConsumeIntegralInRange(0, 5);
            lua_getglobal(L, "Fuzz");
            lua_pushstring(L, m.cls.c_str());
            lua_pushinteger(L, m.kind);
            lua_pushstring(L, m.name.c_str());
            // The arguments travel in a table together with their count, because nil leaves holes
            // that make the table's length unreliable. For nil and 3, n is 2 and
            // table.unpack(args, 1, n) still passes both.
            lua_createtable(L, n, 0);
            for (int i = 1; i <= n; ++i) {
                PushValue(L, in);
                lua_rawseti(L, -2, i);
            }
            lua_pushinteger(L, n);
            // The five arguments are class, kind, name, table and count. The driver wraps the
            // member calls in pcall, so a member's refusal ends there; an error arriving here
            // leaves one message, popped to keep the stack level for the next call.
            if (lua_pcall(L, 5, 0, 0) != LUA_OK) lua_pop(L, 1);  // a memory error, say
        }
        // Runs inside the block so that whatever a member left for the next frame meets a Lua
        // state that still exists.
        engine::Engine::Step(0.02f);
    }
    PlatformServices::Reset();
    engine::Engine::Reset();
    return 0;
}
