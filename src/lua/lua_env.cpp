#include "lua/lua_env.h"

#include <lua.hpp>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "lua/lua_core.h"
#include "lua/script_errors.h"
#include "util/log.h"
#include "util/script_site.h"

namespace lua {

using detail::EnvCore;

namespace {

int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    CountScriptError();
    util::LogError("[Lua] unprotected error: {0}", msg ? msg : "?");
    return 0;  // Lua aborts after this
}

// IsNull(o): nil, or a framework object the engine has destroyed.
int IsNullFunction(lua_State* L) {
    bool ok = false;
    lua_pushboolean(L, Stack<AnyObject>::Get(L, 1, ok).IsNull());
    return 1;
}

// print writes to the engine log (tab-separated, as Lua's own print), whatever GLog.Enable says.
int Print(lua_State* L) {
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    util::LogInfo("{0}", std::string_view(text, len));
    return 0;
}

// Game code arrives by hot update, so every chunk is loaded as text: a precompiled
// chunk is refused before the undumper sees it (malformed bytecode can crash the VM).
bool IsPrecompiled(std::string_view bytes) { return !bytes.empty() && bytes.front() == LUA_SIGNATURE[0]; }
constexpr const char* kPrecompiledRefused = "precompiled chunk refused (scripts load as text only)";

// load, loadfile and dofile of the base library, held to text mode ("t"): upvalue 1
// is the original. The mode is argument 3 of load and argument 2 of loadfile.
template <int ModeArgument>
int HeldToText(lua_State* L) {
    if (lua_gettop(L) < ModeArgument) lua_settop(L, ModeArgument);
    lua_pushliteral(L, "t");
    lua_replace(L, ModeArgument);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}
int DoFileText(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, "t") != LUA_OK) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}
// package.searchers[2] (files on package.path) in text mode. An empty path searches
// nothing and says nothing in the missing-module message.
int SearchFileText(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchpath");
    lua_pushvalue(L, 1);
    if (lua_getfield(L, -3, "path") != LUA_TSTRING) return luaL_error(L, "'package.path' must be a string");
    if (lua_rawlen(L, -1) == 0) return 0;
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2)) return 1;  // where it looked
    lua_pop(L, 1);
    const char* file = lua_tostring(L, -1);
    if (luaL_loadfilex(L, file, "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s' from file '%s': %s", name, file, lua_tostring(L, -1));
    lua_pushstring(L, file);
    return 2;
}

// package.loadlib as where dynamic libraries are not supported: a phone has none of
// the desktop's, so a game must not come to need them here.
int NoLoadLib(lua_State* L) {
    lua_pushnil(L);
    lua_pushliteral(L, "dynamic libraries not enabled (scripts load as text only)");
    lua_pushliteral(L, "absent");
    return 3;
}

// Scripts see the game's modules only: package.path and package.cpath start empty (the
// machine's LUA_PATH and installed modules play no part) and the C searchers are gone.
void KeepToTheGame(lua_State* L) {
    lua_getglobal(L, "package");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pushcfunction(L, &NoLoadLib);
    lua_setfield(L, -2, "loadlib");
    lua_getfield(L, -1, "searchers");
    for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

void HoldLoadsToText(lua_State* L) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    lua_pushcfunction(L, &SearchFileText);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
    const std::pair<const char*, lua_CFunction> wrapped[] = {{"load", &HeldToText<3>}, {"loadfile", &HeldToText<2>}};
    for (const auto& [name, fn] : wrapped) {
        lua_getglobal(L, name);
        lua_pushcclosure(L, fn, 1);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, &DoFileText);
    lua_setglobal(L, "dofile");
}

// string.rep with an empty result answered at once: the stock one copies zero bytes
// n times, so ("").rep(1 << 40) stalls the frame for hours and no hook can stop it.
int RepWithoutEmptyLoop(lua_State* L) {
    std::size_t length = 0;
    std::size_t separatorLength = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &separatorLength);
    if (count <= 0 || (length == 0 && separatorLength == 0)) {
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

void GuardStringRep(lua_State* L) {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, &RepWithoutEmptyLoop, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
}

// A package.searchers entry around one custom loader.
int Searcher(lua_State* L) {
    auto* loader = static_cast<EnvCore::CustomLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, 1, &len);
    const std::string_view moduleName(name, len);
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string file;
    std::string failure;
    try {
        const util::ScriptCallScope calledFrom(&detail::CallingScriptLine, L);
        if (loader->files.file) file = loader->files.file(moduleName);
        bytes = loader->load(moduleName);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) return luaL_error(L, "error loading module '%s': %s", name, failure.c_str());
    if (!bytes) {
        if (file.empty()) lua_pushfstring(L, "no script '%s' from the custom loader", name);
        else
            lua_pushfstring(L, "no file '%s' in %s", file.c_str(), loader->files.searched.c_str());
        return 1;
    }
    const std::string chunkName = "@" + (file.empty() ? std::string(moduleName) : file);
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (IsPrecompiled(text)) return luaL_error(L, "error loading module '%s': %s", name, kPrecompiledRefused);
    if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
    // The loader's second argument, as Lua's file searcher gives: where the chunk came from.
    if (file.empty()) lua_pushstring(L, name);
    else
        lua_pushlstring(L, file.data(), file.size());
    return 2;
}

}  // namespace

LuaEnv::LuaEnv() : core_(std::make_shared<EnvCore>()) {
    detail::RunModules();
    lua_State* L = luaL_newstate();
    if (!L) {
        util::LogError("[Lua] cannot create a Lua state");
        return;
    }
    *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
    core_->L = L;
    lua_atpanic(L, &Panic);
    luaL_openlibs(L);
    KeepToTheGame(L);
    HoldLoadsToText(L);
    GuardStringRep(L);

    lua_newtable(L);  // identity -> handle, values weak so handles still get collected
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    core_->handleCache = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, &IsNullFunction);
    lua_setglobal(L, "IsNull");
    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
    detail::InstallVector3(L, *core_);
    detail::InstallClasses(L, *core_);
}

LuaEnv::~LuaEnv() { Dispose(); }

lua_State* LuaEnv::BeginChunk(std::string_view code, std::string_view chunkName, std::string& error) {
    if (!core_->Open()) {
        error = "Lua environment is disposed";
        return nullptr;
    }
    lua_State* L = core_->L;
    lua_pushcfunction(L, &detail::Traceback);
    std::string name(chunkName);
    if (IsPrecompiled(code)) {
        error = kPrecompiledRefused;
        CountScriptError();
        util::LogError("[Lua] [string \"{0}\"]: {1}", chunkName, error);
        lua_pop(L, 1);  // the handler
        return nullptr;
    }
    if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
        CountScriptError();
        util::LogError("[Lua] {0}", error);  // the message names the chunk and line
        lua_pop(L, 2);  // the handler and the message
        return nullptr;
    }
    return L;
}

void LuaEnv::Tick() {
    if (!core_->Open()) return;
    // Released before the collector step, so values C++ has let go are already unreachable from
    // the registry.
    core_->ReleasePending();
    lua_gc(core_->L, LUA_GCSTEP, 0);
}

void LuaEnv::AddLoader(Loader loader, ModuleFiles files) {
    if (!core_->Open() || !loader) return;
    lua_State* L = core_->L;
    core_->loaders.push_back(
        std::make_unique<EnvCore::CustomLoader>(EnvCore::CustomLoader{std::move(loader), std::move(files)}));
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    int searchers = lua_gettop(L);
    // After preload's searcher and the custom loaders added before.
    auto pos = static_cast<lua_Integer>(1 + core_->loaders.size());
    for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, searchers)); i >= pos; --i) {
        lua_rawgeti(L, searchers, i);
        lua_rawseti(L, searchers, i + 1);
    }
    lua_pushlightuserdata(L, core_->loaders.back().get());
    lua_pushcclosure(L, &Searcher, 1);
    lua_rawseti(L, searchers, pos);
    lua_pop(L, 2);
}

LuaTable LuaEnv::Globals() const {
    if (!core_->Open()) return {};
    lua_pushglobaltable(core_->L);
    LuaTable t(LuaRef::FromStack(core_->L, -1));
    lua_pop(core_->L, 1);
    return t;
}

LuaTable LuaEnv::NewTable() const {
    if (!core_->Open()) return {};
    lua_newtable(core_->L);
    LuaTable t(LuaRef::FromStack(core_->L, -1));
    lua_pop(core_->L, 1);
    return t;
}

void LuaEnv::Dispose() {
    if (!core_ || !core_->L) return;
    // Bridges first, while the state is open: each drops its registry reference.
    std::vector<detail::DelegateBridge*> bridges(core_->bridges.begin(), core_->bridges.end());
    // Release empties a bridge without destroying it; its holder may keep it longer. The
    // references it drops are queued by Unref, which ignores them once closing is set.
    for (detail::DelegateBridge* b : bridges) b->Release();
    core_->bridges.clear();
    core_->ReleasePending();
    // Finalizers run inside lua_close; what they release must not touch the state.
    core_->closing = true;
    // L stays set during the close so finalizers can still reach the core, while Open() already
    // answers false.
    lua_close(core_->L);
    core_->L = nullptr;
    core_->closing = false;
    core_->names.Clear();
    // Freed only after the close, because the searcher closures point at these objects.
    core_->loaders.clear();
    core_->pendingUnrefs.clear();
}

bool LuaEnv::IsDisposed() const { return !core_->Open(); }
std::size_t LuaEnv::DelegateCount() const { return core_->bridges.size(); }
lua_State* LuaEnv::State() const { return core_->L; }

}  // namespace lua
