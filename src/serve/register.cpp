#include "serve/register.h"

namespace serve {

void Register() {}

}  // namespace serve
