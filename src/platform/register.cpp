#include "platform/register.h"

#include <mutex>

#include "core/app_settings.h"

namespace platform {

// Defined beside the types they register.
void RegisterPlatformComponents();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterPlatformComponents();
        // The services' identities and their desktop stand-ins (docs/settings.md).
        AppSettings::DeclareKeys({"platform.*"});
    });
}

}  // namespace platform
