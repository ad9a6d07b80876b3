#pragma once
// The lua floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace lua {

// Adds nothing yet: every floor has one, so programs call them all alike.
void Register();
// Adds its Lua modules (salvo_lua_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace lua
