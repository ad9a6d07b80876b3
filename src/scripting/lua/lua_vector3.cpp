// Vector3 for scripts: a 12-byte userdata holding a glm::vec3.
//
// A userdata rather than a table with a metatable: vectors cross into the framework
// and back all the time (positions, directions), and a userdata is one small
// allocation that converts with a single metatable check, where a table needs three
// field reads. Values are mutable (v.x = 1); the constants (Vector3.zero...) are made
// fresh on every read so that no script can change them for the others.
#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/geometric.hpp>

#include "scripting/lua/lua_core.h"

namespace lua::detail {

namespace {

// Recognises a vector by the identity of its metatable, compared with the pointer InstallVector3
// stored. Returns null for anything else and leaves the stack as it was.
glm::vec3* TestVector(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    bool is = lua_topointer(L, -1) == EnvCore::From(L).vector3MetaPtr;
    lua_pop(L, 1);
    return is ? static_cast<glm::vec3*>(lua_touserdata(L, idx)) : nullptr;
}

glm::vec3 CheckVector(lua_State* L, int idx) {
    glm::vec3 v;
    // luaL_typeerror does not return, so `v` is filled whenever this function does. Plain tables
    // pass too, as ToVector3 accepts them.
    if (!ToVector3(L, idx, v)) luaL_typeerror(L, idx, "Vector3");
    return v;
}

float CheckFloat(lua_State* L, int idx) { return static_cast<float>(luaL_checknumber(L, idx)); }

int Push(lua_State* L, const glm::vec3& v) {
    PushVector3(L, v);
    return 1;
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). Lengths up to 0.00001 give the zero vector,
// which avoids dividing by zero.
glm::vec3 Normalized(const glm::vec3& v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : glm::vec3(0.0f);
}

// Missing or nil arguments count as 0: Vector3.New(1) is (1, 0, 0).
int New(lua_State* L) {
    return Push(L, {static_cast<float>(luaL_optnumber(L, 1, 0)), static_cast<float>(luaL_optnumber(L, 2, 0)),
                    static_cast<float>(luaL_optnumber(L, 3, 0))});
}
int CallNew(lua_State* L) {
    // __call passes the called table as the first argument; removing it moves x, y and z to the
    // places New reads.
    lua_remove(L, 1);  // Vector3(x, y, z)
    return New(L);
}
int Clone(lua_State* L) { return Push(L, CheckVector(L, 1)); }
int Dot(lua_State* L) {
    lua_pushnumber(L, glm::dot(CheckVector(L, 1), CheckVector(L, 2)));
    return 1;
}
int Cross(lua_State* L) { return Push(L, glm::cross(CheckVector(L, 1), CheckVector(L, 2))); }
int Distance(lua_State* L) {
    lua_pushnumber(L, glm::distance(CheckVector(L, 1), CheckVector(L, 2)));
    return 1;
}
int Lerp(lua_State* L) {
    // From (0, 0, 0) to (10, 0, 0), t = 0.25 gives (2.5, 0, 0), and t = 1.5 is cut to 1 and gives
    // the end point.
    float t = std::clamp(CheckFloat(L, 3), 0.0f, 1.0f);
    glm::vec3 a = CheckVector(L, 1), b = CheckVector(L, 2);
    return Push(L, a + (b - a) * t);
}
int LerpUnclamped(lua_State* L) {
    float t = CheckFloat(L, 3);
    glm::vec3 a = CheckVector(L, 1), b = CheckVector(L, 2);
    return Push(L, a + (b - a) * t);
}
int Magnitude(lua_State* L) {
    lua_pushnumber(L, glm::length(CheckVector(L, 1)));
    return 1;
}
int Normalize(lua_State* L) { return Push(L, Normalized(CheckVector(L, 1))); }
int Set(lua_State* L) {
    // Needs the userdata itself to write into, so a plain table, which CheckVector would only
    // copy, is refused.
    glm::vec3* v = TestVector(L, 1);
    if (!v) return luaL_typeerror(L, 1, "Vector3");
    *v = {CheckFloat(L, 2), CheckFloat(L, 3), CheckFloat(L, 4)};
    return 0;
}

int Add(lua_State* L) { return Push(L, CheckVector(L, 1) + CheckVector(L, 2)); }
int Sub(lua_State* L) { return Push(L, CheckVector(L, 1) - CheckVector(L, 2)); }
int Unm(lua_State* L) { return Push(L, -CheckVector(L, 1)); }
int Mul(lua_State* L) {
    // Lua calls __mul with the number on either side, so 2 * v and v * 2 both arrive here. Two
    // vectors fail in CheckFloat.
    if (lua_type(L, 1) == LUA_TNUMBER) return Push(L, CheckFloat(L, 1) * CheckVector(L, 2));
    return Push(L, CheckVector(L, 1) * CheckFloat(L, 2));
}
int Div(lua_State* L) { return Push(L, CheckVector(L, 1) / CheckFloat(L, 2)); }
int Eq(lua_State* L) {
    glm::vec3 d = CheckVector(L, 1) - CheckVector(L, 2);
    // The squared distance is compared, so vectors less than about 0.00001 apart are equal: a gap
    // of 0.000001 gives 1e-12 and passes, one of 0.001 gives 1e-6 and does not.
    lua_pushboolean(L, glm::dot(d, d) < 9.99999944e-11f);  // approximately equal, as the engine compares
    return 1;
}
int ToString(lua_State* L) {
    glm::vec3 v = CheckVector(L, 1);
    std::string s = "(";
    for (int i = 0; i < 3; ++i) {
        char buf[32];
        // to_chars ignores the locale, so the decimal sign is always a point: (1, 2.5, -3) prints
        // as "(1.00, 2.50, -3.00)".
        auto r = std::to_chars(buf, buf + sizeof buf, v[i], std::chars_format::fixed, 2);
        if (i) s += ", ";
        s.append(buf, r.ptr);
    }
    s += ")";
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

// v.x, v.magnitude..., then the functions of the Vector3 table (v:Dot(w)).
int Index(lua_State* L) {
    glm::vec3* v = static_cast<glm::vec3*>(lua_touserdata(L, 1));
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    // The letters are consecutive, so 'y' - 'x' = 1 picks the second component.
    if (k && len == 1 && k[0] >= 'x' && k[0] <= 'z') {
        lua_pushnumber(L, (*v)[k[0] - 'x']);
        return 1;
    }
    if (k) {
        std::string_view key(k, len);
        if (key == "magnitude") return lua_pushnumber(L, glm::length(*v)), 1;
        if (key == "sqrMagnitude") return lua_pushnumber(L, glm::dot(*v, *v)), 1;
        if (key == "normalized") return Push(L, Normalized(*v));
    }
    lua_pushvalue(L, 2);
    // The upvalue is the Vector3 table. The raw read skips that table's own __index, so v.zero is
    // nil although Vector3.zero exists.
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}

int NewIndex(lua_State* L) {
    glm::vec3* v = static_cast<glm::vec3*>(lua_touserdata(L, 1));
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    // Only x, y and z can be assigned; writing v.magnitude or a new name is an error.
    if (!k || len != 1 || k[0] < 'x' || k[0] > 'z') return luaL_error(L, "Vector3 has no writable field '%s'", k ? k : "?");
    (*v)[k[0] - 'x'] = CheckFloat(L, 3);
    return 0;
}

// Vector3.zero and friends: a new value on every read.
int Constants(lua_State* L) {
    std::size_t len = 0;
    const char* k = lua_tolstring(L, 2, &len);
    // Returning no value makes the read give nil, as for an unknown name below.
    if (!k) return 0;
    std::string_view key(k, len);
    static const std::pair<std::string_view, glm::vec3> kConstants[] = {
        {"zero", {0, 0, 0}},  {"one", {1, 1, 1}},      {"up", {0, 1, 0}},    {"down", {0, -1, 0}},
        {"left", {-1, 0, 0}}, {"right", {1, 0, 0}},    {"forward", {0, 0, 1}}, {"back", {0, 0, -1}},
    };
    for (const auto& [name, value] : kConstants)
        if (name == key) return Push(L, value);
    return 0;
}

}  // namespace

// Leaves exactly one new value on the stack. The metatable comes from the registry, and it is what
// TestVector later recognises.
void PushVector3(lua_State* L, const glm::vec3& v) {
    void* mem = lua_newuserdatauv(L, sizeof(glm::vec3), 0);
    std::memcpy(mem, &v, sizeof v);
    lua_rawgeti(L, LUA_REGISTRYINDEX, EnvCore::From(L).vector3Meta);
    lua_setmetatable(L, -2);
}

bool ToVector3(lua_State* L, int idx, glm::vec3& out) {
    if (glm::vec3* v = TestVector(L, idx)) {
        out = *v;
        return true;
    }
    // A plain {x=, y=, z=} table converts as well.
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    // The pushes below would shift a negative index, so it is made absolute first.
    idx = lua_absindex(L, idx);
    bool ok = true;
    // Stops at the first field that is not a number; a numeric string such as "1" does not count.
    // Earlier components may already be written by then, so use `out` only when the result is
    // true.
    for (int i = 0; i < 3 && ok; ++i) {
        const char key = static_cast<char>('x' + i);
        lua_pushlstring(L, &key, 1);
        ok = lua_rawget(L, idx) == LUA_TNUMBER;
        if (ok) out[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return ok;
}

// Builds the global Vector3 table and the metatable shared by all vectors, and records the latter
// in `core`. Run it before PushVector3 or ToVector3, which rely on that record.
void InstallVector3(lua_State* L, EnvCore& core) {
    static const luaL_Reg kFunctions[] = {
        {"New", &New},           {"Clone", &Clone},     {"Dot", &Dot},
        {"Cross", &Cross},       {"Distance", &Distance}, {"Lerp", &Lerp},
        {"LerpUnclamped", &LerpUnclamped}, {"Magnitude", &Magnitude}, {"Normalize", &Normalize},
        {"Set", &Set},           {nullptr, nullptr},
    };
    luaL_newlib(L, kFunctions);
    int table = lua_gettop(L);
    lua_newtable(L);  // the table's own metatable: constants and Vector3(x, y, z)
    lua_pushcfunction(L, &Constants);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &CallNew);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, table);

    lua_newtable(L);  // metatable of the values
    static const luaL_Reg kMeta[] = {
        {"__newindex", &NewIndex}, {"__add", &Add}, {"__sub", &Sub}, {"__mul", &Mul}, {"__div", &Div},
        {"__unm", &Unm},           {"__eq", &Eq},   {"__tostring", &ToString}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, kMeta, 0);
    lua_pushvalue(L, table);
    // Gives Index the function table as its upvalue, which is how v:Dot(w) finds Dot.
    lua_pushcclosure(L, &Index, 1);
    lua_setfield(L, -2, "__index");
    lua_pushliteral(L, "Vector3");
    lua_setfield(L, -2, "__name");
    // The pointer is taken first because luaL_ref pops the metatable. The registry reference then
    // keeps it alive, so the pointer stays valid for comparing.
    core.vector3MetaPtr = lua_topointer(L, -1);
    core.vector3Meta = luaL_ref(L, LUA_REGISTRYINDEX);

    // Only the function table is left on the stack here, and this pops it as the global.
    lua_setglobal(L, "Vector3");
}

}  // namespace lua::detail
