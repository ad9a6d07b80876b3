#include "lua/lua_name_cache.h"

#include <lua.hpp>

namespace lua::detail {

void NameCache::PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

void NameCache::Intern(lua_State* L, std::string_view name) {
    const char* text = lua_pushlstring(L, name.data(), name.size());
    if (name.size() > kMaxCached) return;
    std::uint64_t head, tail;
    Load(name, head, tail);
    Slot& slot = slots_[SlotOf(head, tail, name.size())];
    // The slot keeps its registry reference for good; a new name only replaces the string.
    lua_pushvalue(L, -1);
    if (slot.ref < 0) slot.ref = luaL_ref(L, LUA_REGISTRYINDEX);
    else lua_rawseti(L, LUA_REGISTRYINDEX, slot.ref);
    slot.head = head;
    slot.tail = tail;
    slot.size = static_cast<std::uint32_t>(name.size());
    slot.text = text;
}

}  // namespace lua::detail
