// LuaJson: decode, encode what was decoded, decode again: the same values.
#include <lua.hpp>

#include <algorithm>

#include "fuzz_support.h"
#include "scripting/lua_json.h"

namespace {

lua_State* State() {
    static lua_State* L = [] {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        LuaJson::Register(state);
        return state;
    }();
    return L;
}

// Object members in name order: two equal tables may list them differently.
void Canonical(LuaJson::Value& v) {
    if (auto* array = std::get_if<LuaJson::Value::Array>(&v.data)) {
        for (auto& e : *array) Canonical(e);
    } else if (auto* object = std::get_if<LuaJson::Value::Object>(&v.data)) {
        for (auto& m : *object) Canonical(m.value);
        std::sort(object->begin(), object->end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    }
}

std::optional<LuaJson::Value> Decoded(lua_State* L, const std::string& text) {
    LuaJson::PushDecoded(L, text.c_str(), text.size());
    if (!lua_istable(L, -1)) return std::nullopt;
    auto value = LuaJson::ParseTable(L, -1);
    if (value) Canonical(*value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    lua_State* L = State();
    const std::string text = fuzz::Text(data, size);
    if (const auto first = Decoded(L, text)) {
        std::string encoded, error;
        // A decoded table may still be refused (a name written twice: "1" and 1
        // become one key in Lua only as integers), but what is written must
        // decode to the same values.
        if (LuaJson::Encode(L, -1, &encoded, &error)) {
            const auto second = Decoded(L, encoded);
            if (!second || !(*second == *first)) fuzz::Fail();
        }
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
