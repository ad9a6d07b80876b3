#include "pack/register.h"

namespace pack {

void Register() {}

}  // namespace pack
