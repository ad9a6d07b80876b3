#pragma once
// The manifest floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace manifest {

// Adds nothing yet: every floor has one, so programs call them all alike.
void Register();
// Adds its Lua modules (salvo_manifest_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace manifest
