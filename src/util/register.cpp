#include "util/register.h"

namespace util {

void Register() {}

}  // namespace util
