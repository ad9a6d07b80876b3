// XLuaHelper as scripts see it.
#include "scripting/lua/lua_class.h"
#include "scripting/xlua_helper.h"

SALVO_LUA_MODULE(xlua_helper) {
    lua::Class<XLuaHelper>("XLuaHelper")
        .Static("RegistOnAndroidBackKey", &XLuaHelper::RegistOnAndroidBackKey)
        .Static("ShowBootScreen", &XLuaHelper::ShowBootScreen)
        .Static("CloseBootScreen", &XLuaHelper::CloseBootScreen)
        .Static("UpdateBootingProgress", &XLuaHelper::UpdateBootingProgress);
}
