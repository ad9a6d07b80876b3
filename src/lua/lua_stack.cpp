#include "lua/lua_stack.h"

#include <lua.hpp>

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "lua/lua_class.h"
#include "lua/lua_core.h"

namespace lua::detail {

// Only the addresses of these two tags matter: distinct objects have distinct addresses, so the
// equal values do no harm.
const char kClassTag = 0;
const char kTypeTag = 0;

Type TypeOf(lua_State* L, int idx) { return static_cast<Type>(lua_type(L, idx)); }
int Top(lua_State* L) { return lua_gettop(L); }
// A negative top counts from the end, so the -2 passed by the table readers pops one value.
void SetTop(lua_State* L, int top) { lua_settop(L, top); }
int AbsIndex(lua_State* L, int idx) { return lua_absindex(L, idx); }
void PushNil(lua_State* L) { lua_pushnil(L); }
void PushBool(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
void PushInteger(lua_State* L, std::int64_t v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
void PushNumber(lua_State* L, double v) { lua_pushnumber(L, v); }
void PushString(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
bool IsInteger(lua_State* L, int idx) { return lua_isinteger(L, idx) != 0; }
bool ToBool(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }

// Numeric strings convert too, as with the standard library's own functions.
std::int64_t ToInteger(lua_State* L, int idx, bool& ok) {
    int isnum = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isnum);
    ok = isnum != 0;
    return v;
}

double ToNumber(lua_State* L, int idx, bool& ok) {
    int isnum = 0;
    double v = lua_tonumberx(L, idx, &isnum);
    ok = isnum != 0;
    return v;
}

std::string_view ToString(lua_State* L, int idx, bool& ok) {
    std::size_t len = 0;
    // lua_tolstring turns a number into a string inside its stack slot. During a lua_next walk
    // that would corrupt the key, so check that a key is already a string before reading it here.
    const char* s = lua_tolstring(L, idx, &len);
    ok = s != nullptr;
    return ok ? std::string_view(s, len) : std::string_view();
}

std::size_t RawLength(lua_State* L, int idx) { return static_cast<std::size_t>(lua_rawlen(L, idx)); }
void RawGetIndex(lua_State* L, int idx, std::int64_t n) { lua_rawgeti(L, idx, static_cast<lua_Integer>(n)); }
void RawSetIndex(lua_State* L, int idx, std::int64_t n) { lua_rawseti(L, idx, static_cast<lua_Integer>(n)); }
void RawSetField(lua_State* L, int idx, std::string_view key) {
    // Made absolute first, because the key pushed next would shift a relative index by one.
    idx = lua_absindex(L, idx);
    lua_pushlstring(L, key.data(), key.size());
    // The value was on top already; lua_rawset wants the key beneath it.
    lua_insert(L, -2);
    lua_rawset(L, idx);
}
bool Next(lua_State* L, int idx) { return lua_next(L, idx) != 0; }
void NewTable(lua_State* L, int arrayHint, int hashHint) { lua_createtable(L, arrayHint, hashHint); }

void RaiseError(lua_State* L, std::string_view message) {
    // Level 1 is the function that raised the error; its position, if known, goes in front of the
    // message, as in "main.lua:12: text".
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

// The type has no name scripts know; its C++ name, readable.
void RaiseUnboundClass(lua_State* L, const char* typeName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                    &std::free);
    RaiseError(L, std::string("no Lua class registered for C++ type ") +
                      (status == 0 && readable ? readable.get() : typeName));
}

// --- handles -----------------------------------------------------------------------------------

int HandleGc(lua_State* L) {
    // Runs the destructor only, releasing the strong or weak reference; the memory belongs to
    // Lua's collector.
    static_cast<Handle*>(lua_touserdata(L, 1))->~Handle();
    return 0;
}

// Handles carry one user value, the address of kClassTag: one API call tells them
// from every other userdata (those of the standard library carry none).
Handle* ToHandle(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
    bool isHandle = lua_getiuservalue(L, idx, 1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) == &kClassTag;
    // lua_getiuservalue pushes a value even when the slot does not exist, so the pop is
    // unconditional. It also makes a relative idx valid again for the next line.
    lua_pop(L, 1);
    return isHandle ? static_cast<Handle*>(lua_touserdata(L, idx)) : nullptr;
}

// Each step up applies toBase, since a base subobject may sit at another address. With C derived
// from B derived from A, asking for A takes two conversions and asking for C none. Liveness is not
// considered here; callers test Alive themselves.
void* CastHandle(const Handle& h, const ClassInfo* want) {
    void* p = h.ptr;
    for (const ClassInfo* c = h.cls; c; c = c->base) {
        if (c == want) return p;
        if (!c->base) break;
        p = c->toBase(p);
    }
    return nullptr;
}

// A cached handle still stands for the object being pushed unless it watched an
// engine object that has been freed (its address may now hold another one).
static bool SameObject(const Handle& cached, const Handle& fresh) {
    // An object and its first member can share an address, so equal identity alone does not prove
    // the same object.
    if (cached.cls != fresh.cls) return false;
    if (cached.kind != Handle::Kind::Weak) return true;
    if (cached.weak.expired()) return false;
    // Neither owner ordering before the other means both share one control block, which a new
    // object at a reused address would not.
    if (fresh.kind == Handle::Kind::Weak)
        return !cached.weak.owner_before(fresh.weak) && !fresh.weak.owner_before(cached.weak);
    if (fresh.kind == Handle::Kind::Owned)
        return !cached.weak.owner_before(fresh.strong) && !fresh.strong.owner_before(cached.weak);
    return true;
}

void PushHandle(lua_State* L, Handle&& h, const void* identity) {
    EnvCore& core = EnvCore::From(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, core.handleCache);
    // Kept as an absolute index, since values are pushed above the cache table before it is used
    // again.
    int cache = lua_gettop(L);
    if (identity) {
        lua_rawgetp(L, cache, identity);
        if (Handle* cached = ToHandle(L, -1); cached && SameObject(*cached, h)) {
            // Removing the table from below leaves the cached userdata as the single pushed
            // result.
            lua_remove(L, cache);
            return;
        }
        lua_pop(L, 1);
    }
    const ClassInfo* cls = h.cls;
    // A negative entry means this environment holds no metatable for the class.
    if (cls->index >= core.classMeta.size() || core.classMeta[cls->index] < 0)
        RaiseError(L, "class " + cls->name + " was registered after this Lua environment was made");
    h.identity = identity;
    void* mem = lua_newuserdatauv(L, sizeof(Handle), 1);
    new (mem) Handle(std::move(h));
    lua_pushlightuserdata(L, const_cast<char*>(&kClassTag));
    lua_setiuservalue(L, -2, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, core.classMeta[cls->index]);
    // Attached last, once the Handle is constructed and tagged, so no metamethod can meet raw
    // memory.
    lua_setmetatable(L, -2);
    if (identity) {
        lua_pushvalue(L, -1);
        // Also overwrites a stale entry that SameObject rejected under this identity.
        lua_rawsetp(L, cache, identity);
    }
    lua_remove(L, cache);
}

void PushMember(lua_State* L, const Handle& parent, Handle&& member, const void* identity) {
    member.kind = parent.kind;
    member.engine = parent.engine;
    // The aliasing constructor points at the member but shares the parent's ownership, so a script
    // holding only the member keeps the whole parent alive. A borrowed parent passes on no
    // ownership.
    if (parent.kind == Handle::Kind::Owned) member.strong = std::shared_ptr<void>(parent.strong, member.ptr);
    else if (parent.kind == Handle::Kind::Weak) member.weak = parent.weak;
    PushHandle(L, std::move(member), identity);
}

// --- callables ------------------------------------------------------------------------------------

namespace {
struct CallableBox {
    std::shared_ptr<void> holder;
    int (*call)(lua_State*, void*);
};

int CallableGc(lua_State* L) {
    static_cast<CallableBox*>(lua_touserdata(L, 1))->~CallableBox();
    return 0;
}

int CallableCall(lua_State* L) {
    // The closure's upvalue keeps the box reachable for as long as the function itself is.
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string message;
    try {
        return box->call(L, box->holder.get());
    } catch (const std::exception& e) {
        message = e.what();
    }
    // Raised after the catch block has ended, so the exception object is gone before Lua unwinds.
    // The "%s" format keeps percent signs in the message literal.
    return luaL_error(L, "%s", message.c_str());
}
}  // namespace

void PushCallable(lua_State* L, std::shared_ptr<void> holder, int (*call)(lua_State*, void*)) {
    void* mem = lua_newuserdatauv(L, sizeof(CallableBox), 0);
    new (mem) CallableBox{std::move(holder), call};
    // True only on first use in a Lua state, when __gc must be filled in; either way the metatable
    // is left on the stack.
    if (luaL_newmetatable(L, "salvo.Callable")) {
        lua_pushcfunction(L, &CallableGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &CallableCall, 1);
}

int CallableArgError(lua_State* L, int arg, std::string_view) {
    return luaL_error(L, "bad argument #%d to callback (%s given)", arg, luaL_typename(L, arg));
}

}  // namespace lua::detail

namespace lua {

using detail::kTypeTag;

void Stack<TypeRef>::Push(lua_State* L, const TypeRef& t) {
    // Both pointers are converted to TypeDesc before becoming void*, so the lookup key is the
    // address of the base part. A class wins if both are set.
    const void* key = t.cls ? static_cast<const void*>(static_cast<const TypeDesc*>(t.cls))
                            : static_cast<const void*>(static_cast<const TypeDesc*>(t.enumeration));
    if (!key) { lua_pushnil(L); return; }
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
}

TypeRef Stack<TypeRef>::Get(lua_State* L, int idx, bool& ok) {
    TypeRef ref;
    ok = false;
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack balanced.
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return ref;
    if (lua_rawgetp(L, -1, &kTypeTag) == LUA_TLIGHTUSERDATA) {
        // A void* must be cast back to the type it was stored as, hence TypeDesc first and the
        // derived type after checking kind.
        auto* desc = static_cast<const TypeDesc*>(lua_touserdata(L, -1));
        if (desc->kind == TypeDesc::Kind::Class) ref.cls = static_cast<const ClassInfo*>(desc);
        else ref.enumeration = static_cast<const EnumInfo*>(desc);
        ok = true;
    }
    lua_pop(L, 2);
    return ref;
}

int Stack<TypeRef>::Match(lua_State* L, int idx) {
    bool ok = false;
    Get(L, idx, ok);
    return ok ? 2 : 0;
}

AnyObject Stack<AnyObject>::Get(lua_State* L, int idx, bool& ok) {
    ok = true;
    AnyObject o;
    o.type = static_cast<Type>(lua_type(L, idx));
    if (detail::Handle* h = detail::ToHandle(L, idx)) o.alive = h->Alive();
    else o.alive = o.type > Type::Nil;
    return o;
}

}  // namespace lua
