/*
 * Declares the ui Lua module and adds it through the binding macros.
 */
#include "ui/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(ui);

namespace ui {

void RegisterLua() { SALVO_LUA_ADD_MODULE(ui); }

}  // namespace ui
