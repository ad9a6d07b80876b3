// LuaJson against lua-cjson on the same texts and tables, in the same Lua state:
// a 1 MiB game configuration and a 10 KiB message, decode and encode.
// After the usual table it prints the time ratio ours/cjson per case.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "case_times_reporter.h"
#include "register_floors.h"
#include "scripting/lua_json.h"

namespace {

// Deterministic corpus: records of ints, floats, strings, bools and arrays,
// grown until cjson's text of it reaches the target size.
constexpr const char* kCorpus = R"lua(
local seed = 20261223
local function rnd(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end
local words = {"iron", "storm", "ember", "frost", "viper", "nova", "ghost", "titan", "raven", "blade",
               "shock", "drift", "onyx", "pulse", "ranger", "hawk"}
local function word() return words[rnd(#words) + 1] end
local function ints(n, range) local t = {} for i = 1, n do t[i] = rnd(range) end return t end

local function weapon(i)
  return {
    id = 100000 + i, name = word() .. "_" .. word() .. "_" .. i, rarity = rnd(5) + 1,
    damage = rnd(50000) / 100, fireRate = rnd(1000) / 10, range = rnd(300) + 0.5,
    automatic = rnd(2) == 0, unlocked = rnd(3) == 0,
    tags = {word(), word(), word()},
    upgrades = ints(8, 100000),
    stats = {accuracy = rnd(100) / 100, recoil = rnd(1000) / 1000, reload = rnd(50) / 10, mag = rnd(60) + 1},
    sounds = {fire = "audio/fire_" .. word(), reload = "audio/reload_" .. word()},
  }
end
local function level(i)
  local waves = {}
  for w = 1, 4 do waves[w] = {enemy = word(), count = rnd(20) + 1, delay = rnd(100) / 10, boss = rnd(10) == 0} end
  return {id = i, scene = "maps/" .. word() .. "_" .. i, reward = ints(3, 5000), waves = waves,
          stars = {rnd(10000), rnd(20000), rnd(30000)}, hard = rnd(4) == 0}
end

local function config(records)
  local t = {version = 3, build = "1.0.1009", weapons = {}, levels = {}, flags = {pvp = true, events = false}}
  for i = 1, records do t.weapons[i] = weapon(i) end
  for i = 1, records // 2 do t.levels[i] = level(i) end
  return t
end
local function message(events)
  local t = {type = "battle_result", seq = 88123, ok = true, player = {uid = 5000123456, name = "player_one",
             level = 47, exp = 123456.75, vip = false}, rewards = ints(10, 1000), events = {}}
  for i = 1, events do
    t.events[i] = {t = i * 0.25, kind = word(), target = rnd(1000), dmg = rnd(10000) / 10, crit = rnd(5) == 0}
  end
  return t
end

local function grown(make, bytes)
  local n = 8
  while #cjson.encode(make(n)) < bytes do n = n * 2 end
  local lo, hi = n // 2, n
  while lo + 1 < hi do
    local mid = (lo + hi) // 2
    if #cjson.encode(make(mid)) < bytes then lo = mid else hi = mid end
  end
  return make(hi)
end

corpus = {config = grown(config, 1 << 20), message = grown(message, 10 << 10)}
)lua";

// One state serves the setup and all cases. SetUpLua opens it, and main closes it after the run.
lua_State* g_L = nullptr;

// Prepares the globals that CallLoop looks up by name: the codecs, the corpus tables and their
// texts. The order matters, since the corpus script calls cjson and the texts are made from the
// corpus. Returns false when a script fails.
bool SetUpLua() {
    g_L = luaL_newstate();
    luaL_openlibs(g_L);
    LuaJson::Register(g_L);
    // The added folders go in front of the existing search path, so they are tried first. cjson
    // becomes a global because both the corpus script and CallLoop find it that way.
    const char* setup = R"lua(
      package.cpath = "/usr/lib/x86_64-linux-gnu/lua/5.4/?.so;/usr/lib/aarch64-linux-gnu/lua/5.4/?.so;" .. package.cpath
      cjson = require("cjson")
    )lua";
    // The corpus script doubles a record count from 8 until the encoded text is long enough, then
    // bisects. If 64 is the first count to reach the target, it searches between 32 and 64 and
    // ends on a count that reaches the target while one record fewer does not.
    if (luaL_dostring(g_L, setup) != LUA_OK || luaL_dostring(g_L, kCorpus) != LUA_OK) {
        // A failed luaL_dostring leaves its message on top of the stack.
        std::fprintf(stderr, "bench setup failed: %s\n", lua_tostring(g_L, -1));
        return false;
    }
    // The texts both decoders read: cjson's text of each table.
    return luaL_dostring(g_L, "texts = {} for k, v in pairs(corpus) do texts[k] = cjson.encode(v) end") == LUA_OK;
}

// Calls codec.fn(input) where input is global[name][corpusName].
void CallLoop(benchmark::State& state, const char* codec, const char* fn, const char* inputs, const char* corpus) {
    lua_State* L = g_L;
    lua_getglobal(L, codec);
    lua_getfield(L, -1, fn);
    lua_getglobal(L, inputs);
    lua_getfield(L, -1, corpus);
    // The stack holds the codec, its function, the inputs table and the input. With the top at 4,
    // the function is at 4 - 2 = 2 and the input at 4.
    const int function = lua_gettop(L) - 2;
    const int input = lua_gettop(L);
    size_t bytes = 0;
    for (auto _ : state) {
        // lua_call consumes the function and its argument, so each pass pushes copies and keeps
        // the originals for the next. The lookups by name above stay outside the timing.
        lua_pushvalue(L, function);
        lua_pushvalue(L, input);
        lua_call(L, 1, 1);
        // Encoding returns a string, whose length is the byte count. Decoding one of these texts
        // returns a table, so bytes stays 0 and is filled in after the loop.
        if (lua_type(L, -1) == LUA_TSTRING) bytes = lua_rawlen(L, -1);
        // Drops the result so that the stack is equally deep on every pass and the value can be
        // collected.
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    lua_getglobal(L, "texts");
    lua_getfield(L, -1, corpus);
    // For decoding, throughput counts the bytes of the text read, which is the same text for both
    // codecs. For encoding it counts what each codec wrote itself.
    if (bytes == 0) bytes = lua_rawlen(L, -1);
    lua_settop(L, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Console output plus, at the end, ours/cjson per "<op>/<corpus>".
class RatioReporter : public CaseTimesReporter {
public:
    // Prints the usual summary first, then one ratio per case.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio ours/cjson (below 1 = faster than cjson)\n");
        for (const auto& [name, codecs] : times()) {
            // A ratio needs both times, so a case run with one codec only is left out. With ours
            // at 3 and cjson at 4 the line shows 0.75.
            auto ours = codecs.find("ours"), cjson = codecs.find("cjson");
            if (ours != codecs.end() && cjson != codecs.end())
                std::printf("  %-16s %.2f\n", name.c_str(), ours->second / cjson->second);
        }
    }
};

}  // namespace

// Registers decode and encode for each corpus and each codec, eight cases in all, then runs them
// on the shared state.
int main(int argc, char** argv) {
    salvo::RegisterFloors();
    if (!SetUpLua()) return 1;
    for (const char* corpus : {"config", "message"}) {
        const std::string c = corpus;
        // The lambda captures the pointer, which stays valid after the loop because it points to a
        // string literal. The local string serves only to build the case name.
        benchmark::RegisterBenchmark(("decode/" + c + "/ours").c_str(), [corpus](benchmark::State& s) {
            CallLoop(s, "LuaJson", "decode", "texts", corpus);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("decode/" + c + "/cjson").c_str(), [corpus](benchmark::State& s) {
            CallLoop(s, "cjson", "decode", "texts", corpus);
        })->Unit(benchmark::kMicrosecond);
        // Encoding takes the Lua table from corpus, where decoding takes its text from texts.
        benchmark::RegisterBenchmark(("encode/" + c + "/ours").c_str(), [corpus](benchmark::State& s) {
            CallLoop(s, "LuaJson", "encode", "corpus", corpus);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("encode/" + c + "/cjson").c_str(), [corpus](benchmark::State& s) {
            CallLoop(s, "cjson", "encode", "corpus", corpus);
        })->Unit(benchmark::kMicrosecond);
    }
    RunBenchmarksReportingWith<RatioReporter>(argc, argv);
    // Comes after the run, since every case works on this state.
    lua_close(g_L);
    return 0;
}
