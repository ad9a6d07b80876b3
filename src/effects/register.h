#pragma once
// The effects floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace effects {

// Adds its component and data asset types.
void Register();
// Adds its Lua modules (salvo_effects_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace effects
