#pragma once
// The ui floor's registration, called once per process in floor order
// (docs/architecture.md); calling again does nothing.
namespace ui {

// Adds its component and data asset types.
void Register();
// Adds its Lua modules (salvo_ui_lua); they run before the next LuaEnv is built.
void RegisterLua();

}  // namespace ui
