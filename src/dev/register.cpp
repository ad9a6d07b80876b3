#include "dev/register.h"

namespace dev {

void Register() {}

}  // namespace dev
