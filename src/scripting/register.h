#pragma once
// The scripting floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace scripting {

// Adds its component and data asset types.
void Register();
// Adds its Lua modules (salvo_scripting_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace scripting
