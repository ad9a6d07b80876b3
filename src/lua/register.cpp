#include "lua/register.h"

namespace lua {

void Register() {}

}  // namespace lua
