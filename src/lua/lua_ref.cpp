/*
 * Keeps Lua values reachable from C++ through registry references and runs calls on them in
 * protected mode. A reference pairs a registry index with a shared pointer to its EnvCore;
 * dropping it queues the index in pendingUnrefs, which ReleasePending later hands back to Lua. A
 * call goes in three steps: BeginCall or BeginFieldCall pushes the handler and function, the
 * header templates push the arguments, and FinishCall runs the call and cleans up on failure.
 * Stack positions must match between these steps. Checks of Open() turn work on a closed
 * environment into nil, null or a no-op.
 */
#include "lua/lua_ref.h"

#include <lua.hpp>

#include "lua/lua_core.h"
#include "lua/script_errors.h"
#include "util/log.h"

namespace lua {

namespace {
// A depth rather than a flag, so nested QuietFailures objects keep logging off until the outermost
// one is destroyed.
thread_local int quietDepth = 0;
}  // namespace

QuietFailures::QuietFailures() { ++quietDepth; }
QuietFailures::~QuietFailures() { --quietDepth; }

namespace detail {

// Lua copies the main thread's extra space into each new coroutine, so L may be any thread of the
// state and still lead to the same core.
EnvCore& EnvCore::From(lua_State* L) { return **static_cast<EnvCore**>(lua_getextraspace(L)); }

void EnvCore::Unref(int ref) {
    // Negative values own no registry slot: LUA_NOREF (-2) is an empty reference and LUA_REFNIL
    // (-1) is what luaL_ref returns for nil.
    if (!Open() || ref < 0) return;
    pendingUnrefs.push_back(ref);
    // Tick normally drains them; keep a burst of dropped references from piling up.
    if (pendingUnrefs.size() >= 4096) ReleasePending();
}

void EnvCore::ReleasePending() {
    // With the state closed the registry is gone too, so the queued indices are just forgotten.
    if (!Open()) { pendingUnrefs.clear(); return; }
    for (int ref : pendingUnrefs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    pendingUnrefs.clear();
}

// Message handler for lua_pcall. It runs before the failed call's stack is unwound, which is why
// the traceback can still be taken here.
int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        // A non-string error object supplies its own text if __tostring gives a string; otherwise
        // its type name stands in.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) msg = lua_tostring(L, -1);
        else msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler itself out of the traceback.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

// "[Lua] what: message"; a chunk run by the host has no name of its own to add.
static void LogFailure(std::string_view what, const std::string& error) {
    // Returns before the count as well, so a silenced failure does not reach CountScriptError.
    if (quietDepth > 0) return;
    CountScriptError();
    if (what.empty()) util::LogError("[Lua] {0}", error);
    else
        util::LogError("[Lua] {0}: {1}", what, error);
}

namespace {
// Wraps lua_gettable in a C function because it can raise an error, which must happen inside
// lua_pcall.
int GetFieldProtected(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
int SetFieldProtected(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}
}  // namespace

// Replaces the value at the top with value[name]; an __index metamethod (or indexing a
// value that cannot be indexed) runs protected. False, with nil in place, on failure.
static bool IndexTop(lua_State* L, std::string_view name, std::string* error) {
    int t = lua_gettop(L);
    if (lua_type(L, t) == LUA_TTABLE) {
        EnvCore::From(L).names.Push(L, name);
        // A non-nil value is final, and so is nil without a metatable. Otherwise the metatable was
        // pushed, and popping two slots brings the table back to the top for the protected lookup.
        if (lua_rawget(L, t) != LUA_TNIL || !lua_getmetatable(L, t)) {
            lua_remove(L, t);
            return true;
        }
        lua_pop(L, 2);
    }
    // With the table at t = 5, the handler goes to 6, the function to 7 and its arguments to 8 and
    // 9. The call leaves its result at 7, lua_replace moves it to 5, and lua_settop drops the
    // handler.
    lua_pushcfunction(L, &Traceback);
    lua_pushcfunction(L, &GetFieldProtected);
    lua_pushvalue(L, t);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_pcall(L, 2, 1, t + 1) != LUA_OK) {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
        LogFailure(name, message);
        if (error) *error = std::move(message);
        lua_settop(L, t - 1);
        lua_pushnil(L);
        return false;
    }
    lua_replace(L, t);  // the value takes the table's place
    lua_settop(L, t);
    return true;
}

lua_State* BeginCall(const std::shared_ptr<EnvCore>& core, int ref) {
    // LUA_REFNIL passes this check: nil is then pushed as the function, and the protected call
    // reports the attempt to call it.
    if (!core || !core->Open() || ref == LUA_NOREF) return nullptr;
    lua_State* L = core->L;
    lua_pushcfunction(L, &Traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return L;
}

// The stack becomes: handler, table, function[, table]. The table stays below the
// function, so no rotation is needed; the call leaves it alone and Run drops it.
lua_State* BeginFieldCall(const std::shared_ptr<EnvCore>& core, int tableRef, std::string_view name, bool withSelf,
                          std::string& error) {
    if (!core || !core->Open() || tableRef == LUA_NOREF) {
        error = "Lua environment is disposed";
        return nullptr;
    }
    lua_State* L = core->L;
    lua_pushcfunction(L, &Traceback);
    bool found = false;
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef) == LUA_TTABLE) {
        core->names.Push(L, name);
        // Present, or nil without a metatable (the call then reports calling nil).
        found = lua_rawget(L, -2) != LUA_TNIL || !lua_getmetatable(L, -2);
        if (!found) lua_pop(L, 2);  // nil and the metatable: __index may know it
    }
    if (!found) {
        // IndexTop replaces the value it indexes, so it gets a copy and the original table keeps
        // its slot in the frame.
        lua_pushvalue(L, -1);
        if (!IndexTop(L, name, &error)) {
            lua_pop(L, 3);  // handler, table, nil
            return nullptr;
        }
    }
    // The table is now at -2, right below the function. This copy becomes the first argument, so
    // the caller must count it in nargs.
    if (withSelf) lua_pushvalue(L, -2);
    return L;
}

bool FinishCall(lua_State* L, int frame, int nargs, std::string_view what, std::string& error, bool quiet) {
    // The negative index reaches the handler beneath the arguments. A method call with two
    // arguments has frame 3 and nargs 3, so the handler is at -6: handler, table, function, self
    // and the two arguments.
    if (lua_pcall(L, nargs, 1, -(nargs + frame)) == LUA_OK) return true;
    const char* msg = lua_tostring(L, -1);
    // The text is copied before the pop, since Lua may free the string once it leaves the stack.
    error = msg ? msg : "error object is not a string";
    if (!quiet) LogFailure(what, error);
    lua_pop(L, frame);  // handler, [table,] message
    return false;
}

void ReportResult(lua_State* L, std::string_view what, std::string_view wanted, std::string& error, bool quiet) {
    // Leaves the unfit result on the stack; RunQuiet drops it with the rest of the frame.
    error = std::string("result is a ") + luaL_typename(L, -1) + ", which does not convert to " + std::string(wanted);
    if (!quiet) LogFailure(what, error);
}

// --- delegate bridges -------------------------------------------------------------------------------

DelegateBridge::DelegateBridge(LuaFunction fn, const void* identity)
    : fn_(std::move(fn)), identity_(identity), owner_(fn_.Core()) {
    // owner_ is a separate pointer to the core because Release empties fn_, and the destructor
    // still has to find the set to erase this bridge from.
    if (owner_ && owner_->Open()) owner_->bridges.insert(this);
}

DelegateBridge::~DelegateBridge() {
    if (owner_) owner_->bridges.erase(this);
}

void DelegateBridge::Release() { fn_.Reset(); }

std::shared_ptr<DelegateBridge> MakeBridge(lua_State* L, int idx) {
    // The identity is the address of the Lua object, which stays unique to it as long as the
    // bridge's reference keeps that object alive.
    return std::make_shared<DelegateBridge>(LuaFunction(LuaRef::FromStack(L, idx)), lua_topointer(L, idx));
}

void PushBridge(lua_State* L, const DelegateBridge& b) { b.Function().PushOnto(L); }

const void* BridgeIdentity(const DelegateBridge& b) { return b.Identity(); }

}  // namespace detail

// --- LuaRef ----------------------------------------------------------------------------------------------

using detail::EnvCore;

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    LuaRef r;
    EnvCore& core = EnvCore::From(L);
    // luaL_ref pops what it stores, so it is given a copy and the caller's stack ends up
    // unchanged.
    lua_pushvalue(L, idx);
    r.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    r.core_ = core.shared_from_this();
    return r;
}

// A copy takes a registry slot of its own, so both references can be released independently.
// Copied after the environment closed, it stays at LUA_NOREF.
LuaRef::LuaRef(const LuaRef& other) : core_(other.core_) {
    if (core_ && core_->Open() && other.ref_ != LUA_NOREF) {
        lua_rawgeti(core_->L, LUA_REGISTRYINDEX, other.ref_);
        ref_ = luaL_ref(core_->L, LUA_REGISTRYINDEX);
    }
}

// The registry slot changes hands untouched; other keeps neither core nor index and so cannot
// release it.
LuaRef::LuaRef(LuaRef&& other) noexcept : core_(std::move(other.core_)), ref_(other.ref_) { other.ref_ = LUA_NOREF; }

LuaRef& LuaRef::operator=(const LuaRef& other) {
    if (this != &other) *this = LuaRef(other);
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        // Must come first: the old index has to be queued on the old core before core_ is
        // overwritten.
        Reset();
        core_ = std::move(other.core_);
        ref_ = other.ref_;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

LuaRef::~LuaRef() { Reset(); }

void LuaRef::Reset() {
    if (core_) core_->Unref(ref_);
    ref_ = LUA_NOREF;
    core_.reset();
}

lua_State* LuaRef::PushValue() const {
    if (!core_ || !core_->Open() || ref_ == LUA_NOREF) return nullptr;
    lua_rawgeti(core_->L, LUA_REGISTRYINDEX, ref_);
    return core_->L;
}

void LuaRef::PushOnto(lua_State* L) const {
    // An index means something only in its own registry; in another environment it could name an
    // unrelated value, so nil is pushed instead.
    if (core_ && core_->Open() && ref_ != LUA_NOREF && &EnvCore::From(L) == core_.get())
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else
        lua_pushnil(L);
}

Type LuaRef::GetType() const {
    lua_State* L = PushValue();
    if (!L) return Type::None;
    // The cast relies on Type having the same numbering as Lua's type codes.
    Type t = static_cast<Type>(lua_type(L, -1));
    lua_pop(L, 1);
    return t;
}

bool LuaRef::operator==(const LuaRef& other) const {
    if (core_ != other.core_) return false;
    lua_State* L = PushValue();
    // Without a readable value here, the two are equal if the other has none either, as with two
    // default-constructed references.
    if (!L) return other.GetType() == Type::None;
    other.PushOnto(L);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

// --- LuaTable ------------------------------------------------------------------------------------------

lua_State* LuaTable::PushField(std::string_view key) const {
    lua_State* L = PushValue();
    if (L) detail::IndexTop(L, key, nullptr);
    return L;
}

lua_State* LuaTable::PushIndex(std::int64_t index) const {
    lua_State* L = PushValue();
    if (!L) return nullptr;
    // A raw read, so unlike PushField it does not consult __index; a value that is not a table
    // yields nil.
    if (lua_type(L, -1) == LUA_TTABLE) lua_rawgeti(L, -1, static_cast<lua_Integer>(index));
    else lua_pushnil(L);
    lua_remove(L, -2);
    return L;
}

Type LuaTable::GetType(std::string_view key) const {
    lua_State* L = PushField(key);
    if (!L) return Type::None;
    Type t = static_cast<Type>(lua_type(L, -1));
    lua_pop(L, 1);
    return t;
}

lua_State* LuaTable::BeginSet(std::string_view key) const {
    lua_State* L = PushValue();
    if (!L) return nullptr;
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_pushlstring(L, key.data(), key.size());
    return L;
}

bool LuaTable::EndSet(lua_State* L) const {
    // Expects table, key and value on top, as left by BeginSet and the caller's push. With the
    // table at 4, they are at 4, 5 and 6, the handler goes to 7, the function to 8 and the copied
    // arguments to 9 through 11.
    int t = lua_gettop(L) - 2;
    if (!lua_getmetatable(L, t)) {
        lua_rawset(L, t);
        lua_pop(L, 1);
        return true;
    }
    lua_pop(L, 1);
    // A metatable may carry __newindex: set through it, protected.
    lua_pushcfunction(L, &detail::Traceback);
    lua_pushcfunction(L, &detail::SetFieldProtected);
    lua_pushvalue(L, t);
    lua_pushvalue(L, t + 1);
    lua_pushvalue(L, t + 2);
    bool ok = lua_pcall(L, 3, 0, t + 3) == LUA_OK;
    if (!ok) detail::LogFailure("set", lua_tostring(L, -1) ? lua_tostring(L, -1) : "error");
    lua_settop(L, t - 1);
    return ok;
}

std::size_t LuaTable::Length() const {
    lua_State* L = PushValue();
    if (!L) return 0;
    // The raw length ignores __len. The type check matters because lua_rawlen would also give the
    // byte count of a string.
    std::size_t n = lua_type(L, -1) == LUA_TTABLE ? static_cast<std::size_t>(lua_rawlen(L, -1)) : 0;
    lua_pop(L, 1);
    return n;
}

void LuaTable::ForEach(const std::function<void(const LuaRef& key, const LuaRef& value)>& visit) const {
    lua_State* L = PushValue();
    if (!L) return;
    int t = lua_gettop(L);
    if (lua_type(L, t) == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, t) != 0) {
            LuaRef key = LuaRef::FromStack(L, -2);
            LuaRef value = LuaRef::FromStack(L, -1);
            // Pops the value but leaves the key, which lua_next needs to find the next pair. The
            // visitor must therefore leave the stack balanced and must not add new keys to the
            // table.
            lua_pop(L, 1);
            visit(key, value);
        }
    }
    lua_settop(L, t - 1);
}

// --- conversions ---------------------------------------------------------------------------------------

void Stack<LuaRef>::Push(lua_State* L, const LuaRef& r) { r.PushOnto(L); }
LuaRef Stack<LuaRef>::Get(lua_State* L, int idx, bool& ok) {
    ok = true;
    return LuaRef::FromStack(L, idx);
}
int Stack<LuaRef>::Match(lua_State*, int) { return 1; }

void Stack<LuaTable>::Push(lua_State* L, const LuaTable& r) { r.PushOnto(L); }
LuaTable Stack<LuaTable>::Get(lua_State* L, int idx, bool& ok) {
    int t = lua_type(L, idx);
    // LUA_TNONE and LUA_TNIL both satisfy the second test, so an absent or nil argument is
    // accepted as an empty LuaTable, while a number, for instance, is refused.
    ok = t == LUA_TTABLE || t <= LUA_TNIL;
    return t == LUA_TTABLE ? LuaTable(LuaRef::FromStack(L, idx)) : LuaTable();
}
int Stack<LuaTable>::Match(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    // Scores agree with Get: 2 for a table, 1 for nil or absent, 0 for what Get refuses. An
    // untyped LuaRef scores 1 for whatever it is given.
    return t == LUA_TTABLE ? 2 : t <= LUA_TNIL ? 1 : 0;
}

void Stack<LuaFunction>::Push(lua_State* L, const LuaFunction& r) { r.PushOnto(L); }
LuaFunction Stack<LuaFunction>::Get(lua_State* L, int idx, bool& ok) {
    int t = lua_type(L, idx);
    ok = t == LUA_TFUNCTION || t <= LUA_TNIL;
    return t == LUA_TFUNCTION ? LuaFunction(LuaRef::FromStack(L, idx)) : LuaFunction();
}
int Stack<LuaFunction>::Match(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TFUNCTION ? 2 : t <= LUA_TNIL ? 1 : 0;
}

}  // namespace lua
