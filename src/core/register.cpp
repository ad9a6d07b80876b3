/*
 * Declares the AppSettings keys once per process, however often and from whichever thread Register
 * is called.
 */
#include "core/register.h"

#include <mutex>

#include "core/app_settings.h"

namespace core {

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        AppSettings::DeclareKeys({AppSettings::kGatewayHost, AppSettings::kAppId, AppSettings::kAppKey});
    });
}

}  // namespace core
