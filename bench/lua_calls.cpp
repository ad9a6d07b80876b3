// Cost of the binding against the bare Lua C API, in one state:
//   lua_to_cpp/*   a million calls from a Lua loop to a static framework function
//   cpp_to_lua/*   a million calls from C++ to a function of a Lua table
// Each iteration is one million calls. The table ends with bound/bare per case.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "case_times_reporter.h"
#include "lua/lua_class.h"
#include "lua/lua_env.h"
#include "register_floors.h"

namespace {

// Sets functions exposed through the binding beside hand-written Lua C functions that do the same
// work. main opens the environment, publishes both versions and a setup script as globals, and
// registers the cases, which reach the state through g_env. RatioReporter then divides each kind's
// time by the bare time of the same case. The environment is a local of main, so the run has to
// finish before main returns.
constexpr int kCalls = 1000000;

// The module exposes this class through the binding, while RawGet reads the same field straight
// from a userdata, so both sides do equal work.
struct BenchApi {
    static std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
    static std::int32_t Length(std::string_view s) { return static_cast<std::int32_t>(s.size()); }
    std::int32_t value = 1;
    std::int32_t Get() const { return value; }
};

// luaL_checkinteger raises a Lua error for an argument that does not convert to an integer, so the
// sum is pushed only for two valid ones.
int RawAdd(lua_State* L) {
    lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
    return 1;
}

int RawLength(lua_State* L) {
    std::size_t len = 0;
    // Lua stores the length with the string, so no characters are scanned.
    luaL_checklstring(L, 1, &len);
    lua_pushinteger(L, static_cast<lua_Integer>(len));
    return 1;
}

int RawGet(lua_State* L) {
    // The name has to match the metatable that main gives rawObject; otherwise the check raises a
    // Lua error.
    auto* obj = static_cast<BenchApi*>(luaL_checkudata(L, 1, "RawBench"));
    lua_pushinteger(L, obj->value);
    return 1;
}

lua::LuaEnv* g_env = nullptr;

// Crosses from C++ into Lua once per iteration and lets the script make the million calls, so the
// cost of that one crossing hardly weighs on the result.
void LuaLoop(benchmark::State& state, const char* function) {
    lua::LuaFunction loop = g_env->GetGlobal<lua::LuaFunction>(function);
    for (auto _ : state) {
        auto r = loop.Call<std::int64_t>(kCalls);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.value);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// Hands over the method name on every call, unlike CppToLuaBoundFunction, which looks the function
// up once.
void CppToLuaBound(benchmark::State& state) {
    lua::LuaTable entity = g_env->GetGlobal<lua::LuaTable>("entity");
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            auto r = entity.CallMethod<float>("Update", 0.016f);
            benchmark::DoNotOptimize(r.value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void CppToLuaBoundFunction(benchmark::State& state) {
    lua::LuaTable entity = g_env->GetGlobal<lua::LuaTable>("entity");
    // Fetched before the timed loop, so the lookup by name is not timed. The table then has to be
    // passed by hand as self.
    lua::LuaFunction update = entity.GetFunction("Update");
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            auto r = update.Call<float>(entity, 0.016f);
            benchmark::DoNotOptimize(r.value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void CppToLuaBare(benchmark::State& state) {
    lua_State* L = g_env->State();
    lua_getglobal(L, "entity");
    // An absolute index stays valid while the loop pushes values above the table; a relative one
    // would shift.
    int entity = lua_gettop(L);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            // Looked up by name on every call, to compare with the bound case that also passes the
            // name each time.
            lua_getfield(L, entity, "Update");
            lua_pushvalue(L, entity);
            lua_pushnumber(L, 0.016);
            if (lua_pcall(L, 2, 1, 0) != LUA_OK) state.SkipWithError("pcall failed");
            benchmark::DoNotOptimize(lua_tonumber(L, -1));
            // Removes the one value lua_pcall leaves, a result or an error message. Without it a
            // million calls would pile up on the Lua stack.
            lua_pop(L, 1);
        }
    }
    lua_settop(L, entity - 1);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// Console output plus, at the end, bound/bare per case.
class RatioReporter : public CaseTimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio bound/bare (1 = as fast as the bare C API)\n");
        for (const auto& [name, kinds] : times()) {
            auto bare = kinds.find("bare");
            // A case without a bare time, for example when a filter left it out, has nothing to
            // divide by. With bare at 200 and bound at 300 the line shows 1.50.
            if (bare == kinds.end()) continue;
            for (const auto& [kind, t] : kinds)
                if (kind != "bare") std::printf("  %-24s %-10s %.2f\n", name.c_str(), kind.c_str(), t / bare->second);
        }
    }
};

}  // namespace

SALVO_LUA_MODULE(bench_lua_calls) {
    lua::Class<BenchApi>("BenchApi")
        .Constructor<>()
        .Static("Add", &BenchApi::Add)
        .Static("Length", &BenchApi::Length)
        .Method("Get", &BenchApi::Get);
}

int main(int argc, char** argv) {
    salvo::RegisterFloors();
    // Comes before the environment is constructed; the setup script already uses BenchApi.
    SALVO_LUA_ADD_MODULE(bench_lua_calls);
    lua::LuaEnv env;
    g_env = &env;
    lua_State* L = env.State();
    lua_register(L, "RawAdd", &RawAdd);
    lua_register(L, "RawLength", &RawLength);
    // The object lives in memory that Lua owns and frees. It holds one integer, so it needs no
    // destructor call and the metatable sets no __gc.
    new (lua_newuserdatauv(L, sizeof(BenchApi), 0)) BenchApi();
    luaL_newmetatable(L, "RawBench");
    // The stack is now userdata, metatable, method table. Get goes into the method table, which
    // becomes the metatable's __index, and that is how rawObject:Get() finds RawGet.
    lua_newtable(L);
    lua_pushcfunction(L, &RawGet);
    lua_setfield(L, -2, "Get");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rawObject");
    // Each loop copies its function or object into a local first, so a global lookup is not
    // repeated on every pass. The method loops still look up Get each time, in both versions.
    auto setup = env.DoString(R"lua(
        function addBound(n) local f, s = BenchApi.Add, 0 for i = 1, n do s = f(s, 1) end return s end
        function addBare(n) local f, s = RawAdd, 0 for i = 1, n do s = f(s, 1) end return s end
        function lengthBound(n) local f, s = BenchApi.Length, 0 for i = 1, n do s = s + f("framework") end return s end
        function lengthBare(n) local f, s = RawLength, 0 for i = 1, n do s = s + f("framework") end return s end
        boundObject = BenchApi.New()
        function methodBound(n) local o, s = boundObject, 0 for i = 1, n do s = s + o:Get() end return s end
        function methodBare(n) local o, s = rawObject, 0 for i = 1, n do s = s + o:Get() end return s end
        entity = { t = 0 }
        function entity:Update(dt) self.t = self.t + dt return self.t end
    )lua");
    if (!setup.ok) {
        std::fprintf(stderr, "%s\n", setup.error.c_str());
        return 1;
    }
    // Each name yields two script functions and two cases: "add" gives addBound and addBare, run
    // as lua_to_cpp/add/bound and lua_to_cpp/add/bare.
    for (const char* fn : {"add", "length", "method"}) {
        std::string name = fn;
        std::string bound = name + "Bound", bare = name + "Bare";
        // The lambda copies the string because the case runs after this loop's locals are gone.
        benchmark::RegisterBenchmark(("lua_to_cpp/" + name + "/bound").c_str(), [bound](benchmark::State& s) {
            LuaLoop(s, bound.c_str());
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lua_to_cpp/" + name + "/bare").c_str(), [bare](benchmark::State& s) {
            LuaLoop(s, bare.c_str());
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("cpp_to_lua/table_method/bound", &CppToLuaBound)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cpp_to_lua/table_method/function", &CppToLuaBoundFunction)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cpp_to_lua/table_method/bare", &CppToLuaBare)->Unit(benchmark::kMillisecond);

    RunBenchmarksReportingWith<RatioReporter>(argc, argv);
    return 0;
}
