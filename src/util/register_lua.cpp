#include "util/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(util);

namespace util {

void RegisterLua() { SALVO_LUA_ADD_MODULE(util); }

}  // namespace util
