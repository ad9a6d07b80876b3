#include "manifest/register.h"

namespace manifest {

void Register() {}

}  // namespace manifest
