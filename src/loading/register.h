#pragma once
// The loading floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace loading {

// Adds its component and data asset types.
void Register();
// Adds its Lua modules (salvo_loading_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace loading
