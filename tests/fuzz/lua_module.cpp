// A Lua chunk loaded as a module through the custom loader (the way hot-updated
// game code arrives): text is compiled and run with an empty environment, under
// an instruction budget and a memory cap; a precompiled chunk is refused.
#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "lua/lua_env.h"

namespace {

constexpr size_t kMemoryCap = 256u << 20;

struct Budget {
    lua_Alloc base = nullptr;
    void* baseData = nullptr;
    size_t used = 0;
};

// The state's allocator with a cap: past it Lua sees an allocation failure (a memory error).
void* CappedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* b = static_cast<Budget*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize > old && b->used + (nsize - old) > kMemoryCap) return nullptr;
    void* p = b->base(b->baseData, ptr, osize, nsize);
    if (p || nsize == 0) b->used = b->used - old + nsize;
    return p;
}

std::string& Chunk() {
    static std::string chunk;
    return chunk;
}

// Loads the module by the searcher the loader installed (without running it), gives
// its main function an empty _ENV and runs it protected, with a count hook that
// ends runaway loops. The driver itself is the only code with the real globals.
constexpr const char* kDriver = R"(
    package.loaded.fuzzed = nil
    local found, loader, extra = pcall(package.searchers[2], 'fuzzed')
    if not found or type(loader) ~= 'function' then return tostring(loader) end
    debug.setupvalue(loader, 1, {})
    debug.sethook(function() error('instruction budget spent') end, '', 1000000)
    local ok, err = pcall(loader, 'fuzzed', extra)
    debug.sethook()
    return ok and 'ran' or tostring(err)
)";

lua::LuaEnv& Env() {
    static Budget budget;
    static lua::LuaEnv* env = [] {
        auto* e = new lua::LuaEnv();
        lua_State* L = e->State();
        budget.base = lua_getallocf(L, &budget.baseData);
        budget.used =
            static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
        lua_setallocf(L, &CappedAlloc, &budget);
        e->AddLoader([](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            if (name != "fuzzed") return std::nullopt;
            return std::vector<std::uint8_t>(Chunk().begin(), Chunk().end());
        });
        return e;
    }();
    return *env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    lua::LuaEnv& env = Env();
    Chunk() = fuzz::Text(data, size);
    auto r = env.DoString<std::string>(kDriver, "driver");
    if (!r.ok && r.error.find("not enough memory") == std::string::npos) fuzz::Fail();  // the driver must not fail
    if (!Chunk().empty() && Chunk()[0] == LUA_SIGNATURE[0] &&
        r.value.find("precompiled chunk refused") == std::string::npos)
        fuzz::Fail();
    lua_settop(env.State(), 0);
    lua_gc(env.State(), LUA_GCCOLLECT, 0);
    env.Tick();
    return 0;
}
