#include "platform/register.h"

#include <mutex>

namespace platform {

// Defined beside the types they register.
void RegisterPlatformComponents();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterPlatformComponents(); });
}

}  // namespace platform
