#include "core/register.h"

namespace core {

void Register() {}

}  // namespace core
