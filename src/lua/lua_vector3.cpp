// Vector3 and Vector2 for scripts: userdata holding a glm::vec3 / glm::vec2.
//
// A userdata rather than a table with a metatable: vectors cross into the framework
// and back all the time (positions, directions, touch points), and a userdata is one
// small allocation that converts with a single metatable check, where a table needs
// a field read per component. Values are mutable (v.x = 1); the constants
// (Vector3.zero...) are made fresh on every read so that no script can change them
// for the others.
#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "lua/lua_core.h"

namespace lua::detail {

namespace {

template <int N>
using Vec = glm::vec<N, float, glm::defaultp>;

// Yields the address Install recorded for this state's metatable. It is compared and not read
// through, and N has to be 3 or 2, as any other value would pick the Vector2 entry.
template <int N>
const void* MetaPtr(lua_State* L) {
    EnvCore& core = EnvCore::From(L);
    return N == 3 ? core.vector3MetaPtr : core.vector2MetaPtr;
}

template <int N>
const char* kName = N == 3 ? "Vector3" : "Vector2";

template <int N>
Vec<N>* TestVector(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    bool is = lua_topointer(L, -1) == MetaPtr<N>(L);
    // Popped before idx is used again, because a negative idx would otherwise count from the
    // metatable and name the wrong slot.
    lua_pop(L, 1);
    return is ? static_cast<Vec<N>*>(lua_touserdata(L, idx)) : nullptr;
}

template <int N>
void PushVec(lua_State* L, const Vec<N>& v) {
    void* mem = lua_newuserdatauv(L, sizeof(Vec<N>), 0);
    std::memcpy(mem, &v, sizeof v);
    EnvCore& core = EnvCore::From(L);
    // The metatable is found through the registry reference Install made, so Install must have run
    // in this state before the first push.
    lua_rawgeti(L, LUA_REGISTRYINDEX, N == 3 ? core.vector3Meta : core.vector2Meta);
    lua_setmetatable(L, -2);
}

// A vector value, or a plain {x=, y=[, z=]} table.
template <int N>
bool ToVec(lua_State* L, int idx, Vec<N>& out) {
    if (Vec<N>* v = TestVector<N>(L, idx)) {
        out = *v;
        return true;
    }
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    // The keys and values pushed below would shift a relative index, so it is made absolute first.
    idx = lua_absindex(L, idx);
    bool ok = true;
    for (int i = 0; i < N && ok; ++i) {
        const char key = static_cast<char>('x' + i);
        lua_pushlstring(L, &key, 1);
        // Raw access skips the table's metamethods, and the type test is strict: a missing
        // component or a numeric string like "1" ends the loop with false. Earlier components may
        // already be written by then, so out is meaningful only when the result is true.
        ok = lua_rawget(L, idx) == LUA_TNUMBER;
        if (ok) out[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return ok;
}

template <int N>
Vec<N> Check(lua_State* L, int idx) {
    Vec<N> v;
    if (!ToVec<N>(L, idx, v)) luaL_typeerror(L, idx, kName<N>);
    return v;
}

float CheckFloat(lua_State* L, int idx) { return static_cast<float>(luaL_checknumber(L, idx)); }

template <int N>
int Push(lua_State* L, const Vec<N>& v) {
    PushVec<N>(L, v);
    return 1;
}

template <int N>
Vec<N> Normalized(const Vec<N>& v) {
    float m = glm::length(v);
    // A length of 0.00001 or less gives zero, which avoids dividing by a vanishing number. (3, 0,
    // 4) has length 5 and becomes (0.6, 0, 0.8); (0.000001, 0, 0) becomes (0, 0, 0).
    return m > 1e-5f ? v / m : Vec<N>(0.0f);
}

template <int N>
int New(lua_State* L) {
    Vec<N> v;
    // Missing or nil arguments count as 0, so Vector3.New(1, 2) is (1, 2, 0).
    for (int i = 0; i < N; ++i) v[i] = static_cast<float>(luaL_optnumber(L, i + 1, 0));
    return Push<N>(L, v);
}
template <int N>
int CallNew(lua_State* L) {
    // __call passes the called table first; removing it moves x to index 1, where New expects it.
    lua_remove(L, 1);  // Vector3(x, y, z)
    return New<N>(L);
}
template <int N>
int Clone(lua_State* L) { return Push<N>(L, Check<N>(L, 1)); }
template <int N>
int Dot(lua_State* L) {
    lua_pushnumber(L, glm::dot(Check<N>(L, 1), Check<N>(L, 2)));
    return 1;
}
int Cross(lua_State* L) { return Push<3>(L, glm::cross(Check<3>(L, 1), Check<3>(L, 2))); }
template <int N>
int Distance(lua_State* L) {
    lua_pushnumber(L, glm::distance(Check<N>(L, 1), Check<N>(L, 2)));
    return 1;
}
template <int N>
int Lerp(lua_State* L) {
    // From (0, 0, 0) to (10, 0, 0), t = 1.5 is clamped to 1 and gives (10, 0, 0); LerpUnclamped
    // gives (15, 0, 0).
    float t = std::clamp(CheckFloat(L, 3), 0.0f, 1.0f);
    Vec<N> a = Check<N>(L, 1), b = Check<N>(L, 2);
    return Push<N>(L, a + (b - a) * t);
}
template <int N>
int LerpUnclamped(lua_State* L) {
    float t = CheckFloat(L, 3);
    Vec<N> a = Check<N>(L, 1), b = Check<N>(L, 2);
    return Push<N>(L, a + (b - a) * t);
}
template <int N>
int Magnitude(lua_State* L) {
    lua_pushnumber(L, glm::length(Check<N>(L, 1)));
    return 1;
}
template <int N>
int Normalize(lua_State* L) { return Push<N>(L, Normalized<N>(Check<N>(L, 1))); }
template <int N>
int Set(lua_State* L) {
    // Set writes into the caller's own userdata, so unlike the reading functions it refuses a
    // plain table.
    Vec<N>* v = TestVector<N>(L, 1);
    if (!v) return luaL_typeerror(L, 1, kName<N>);
    for (int i = 0; i < N; ++i) (*v)[i] = CheckFloat(L, i + 2);
    return 0;
}

template <int N>
int Add(lua_State* L) { return Push<N>(L, Check<N>(L, 1) + Check<N>(L, 2)); }
template <int N>
int Sub(lua_State* L) { return Push<N>(L, Check<N>(L, 1) - Check<N>(L, 2)); }
template <int N>
int Unm(lua_State* L) { return Push<N>(L, -Check<N>(L, 1)); }
template <int N>
int Mul(lua_State* L) {
    // Lua calls __mul when either operand has it, so 2 * v arrives with the number first. A vector
    // times a vector raises an error, since CheckFloat refuses a userdata.
    if (lua_type(L, 1) == LUA_TNUMBER) return Push<N>(L, CheckFloat(L, 1) * Check<N>(L, 2));
    return Push<N>(L, Check<N>(L, 1) * CheckFloat(L, 2));
}
template <int N>
int Div(lua_State* L) { return Push<N>(L, Check<N>(L, 1) / CheckFloat(L, 2)); }
template <int N>
int Eq(lua_State* L) {
    // The squared distance is compared, so the limit is a distance of about 0.00001: x values
    // 0.000005 apart give 2.5e-11 and are equal, 0.00002 apart give 4e-10 and are not.
    Vec<N> d = Check<N>(L, 1) - Check<N>(L, 2);
    lua_pushboolean(L, glm::dot(d, d) < 9.99999944e-11f);  // approximately equal, as the engine compares
    return 1;
}
template <int N>
int ToString(lua_State* L) {
    Vec<N> v = Check<N>(L, 1);
    std::string s = "(";
    for (int i = 0; i < N; ++i) {
        // Room for the widest float in fixed notation: sign, 39 digits, point and two decimals.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v[i], std::chars_format::fixed, 2);
        if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v[i]);
        if (i) s += ", ";
        s.append(buf, r.ec == std::errc() ? r.ptr : buf);
    }
    s += ")";
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

// v.x, v.magnitude..., then the functions of the vector's table (v:Dot(w)).
template <int N>
int Index(lua_State* L) {
    Vec<N>* v = static_cast<Vec<N>*>(lua_touserdata(L, 1));
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    if (k && len == 1 && k[0] >= 'x' && k[0] < 'x' + N) {
        lua_pushnumber(L, (*v)[k[0] - 'x']);
        return 1;
    }
    if (k) {
        std::string_view key(k, len);
        if (key == "magnitude") return lua_pushnumber(L, glm::length(*v)), 1;
        if (key == "sqrMagnitude") return lua_pushnumber(L, glm::dot(*v, *v)), 1;
        if (key == "normalized") return Push<N>(L, Normalized<N>(*v));
    }
    // The upvalue is the table Install filled, so functions a script adds to it later work on
    // values too. The raw read bypasses Constants: v.zero is nil although Vector3.zero is not.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

template <int N>
int NewIndex(lua_State* L) {
    Vec<N>* v = static_cast<Vec<N>*>(lua_touserdata(L, 1));
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    if (!k || len != 1 || k[0] < 'x' || k[0] >= 'x' + N)
        return luaL_error(L, "%s has no writable field '%s'", kName<N>, k ? k : "?");
    (*v)[k[0] - 'x'] = CheckFloat(L, 3);
    return 0;
}

// Vector3.zero and friends: a new value on every read.
template <int N>
int Constants(lua_State* L) {
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    if (!k) return 0;
    std::string_view key(k, len);
    static const std::pair<std::string_view, glm::vec3> kConstants[] = {
        {"zero", {0, 0, 0}},  {"one", {1, 1, 1}},     {"up", {0, 1, 0}},      {"down", {0, -1, 0}},
        {"left", {-1, 0, 0}}, {"right", {1, 0, 0}},   {"forward", {0, 0, 1}}, {"back", {0, 0, -1}},
    };
    for (const auto& [name, value] : kConstants) {
        if (name != key) continue;
        // Vector2 takes the entries whose z is 0, and "one" with its z dropped; "forward" and
        // "back" match nothing there and read as nil.
        if constexpr (N == 3) return Push<3>(L, value);
        else if (value.z == 0.0f || name == "one") return Push<2>(L, Vec<2>(value));
    }
    return 0;
}

template <int N>
void Install(lua_State* L, int& metaRef, const void*& metaPtr) {
    // With N = 2 the Cross row turns into the pair of nulls that ends the list, so Vector2 gets no
    // Cross.
    const luaL_Reg functions[] = {
        {"New", &New<N>},
        {"Clone", &Clone<N>},
        {"Dot", &Dot<N>},
        {"Distance", &Distance<N>},
        {"Lerp", &Lerp<N>},
        {"LerpUnclamped", &LerpUnclamped<N>},
        {"Magnitude", &Magnitude<N>},
        {"Normalize", &Normalize<N>},
        {"Set", &Set<N>},
        {N == 3 ? "Cross" : nullptr, N == 3 ? &Cross : nullptr},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    luaL_setfuncs(L, functions, 0);
    int table = lua_gettop(L);
    lua_newtable(L);  // the table's own metatable: constants and Vector3(x, y, z)
    lua_pushcfunction(L, &Constants<N>);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &CallNew<N>);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, table);

    lua_newtable(L);  // metatable of the values
    const luaL_Reg meta[] = {
        {"__newindex", &NewIndex<N>}, {"__add", &Add<N>}, {"__sub", &Sub<N>},
        {"__mul", &Mul<N>},           {"__div", &Div<N>}, {"__unm", &Unm<N>},
        {"__eq", &Eq<N>},             {"__tostring", &ToString<N>}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, meta, 0);
    // __index is set apart from the list above because it needs the function table as its upvalue.
    lua_pushvalue(L, table);
    lua_pushcclosure(L, &Index<N>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, kName<N>);
    lua_setfield(L, -2, "__name");
    // The address is taken while the metatable is still on the stack, since luaL_ref pops it. The
    // registry reference then keeps the metatable alive, so no other table can take its address,
    // and the function table is back on top for lua_setglobal.
    metaPtr = lua_topointer(L, -1);
    metaRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_setglobal(L, kName<N>);
}

}  // namespace

void PushVector3(lua_State* L, const glm::vec3& v) { PushVec<3>(L, v); }
bool ToVector3(lua_State* L, int idx, glm::vec3& out) { return ToVec<3>(L, idx, out); }
void PushVector2(lua_State* L, const glm::vec2& v) { PushVec<2>(L, v); }
bool ToVector2(lua_State* L, int idx, glm::vec2& out) { return ToVec<2>(L, idx, out); }

// core must be the one EnvCore::From finds for L, since PushVec and MetaPtr look the results up
// there.
void InstallVector3(lua_State* L, EnvCore& core) {
    Install<3>(L, core.vector3Meta, core.vector3MetaPtr);
    Install<2>(L, core.vector2Meta, core.vector2MetaPtr);
}

}  // namespace lua::detail
