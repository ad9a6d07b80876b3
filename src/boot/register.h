#pragma once
// The boot floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace boot {

// Adds its component and data asset types, and the host's hooks into the floors beneath.
void Register();
// Adds its Lua modules (salvo_boot_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace boot
