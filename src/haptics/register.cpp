#include "haptics/register.h"

namespace haptics {

void Register() {}

}  // namespace haptics
