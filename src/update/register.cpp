/*
 * Registers the update code's download part and declares its settings keys, once per process,
 * however often it is called.
 */
#include "update/register.h"

#include <mutex>

#include "core/app_settings.h"
#include "update/release_trust.h"

namespace update {

// Defined beside the types they register.
void RegisterDownloadObb();

void Register() {
    static std::once_flag once;
    // Threads that arrive meanwhile wait here, so the keys are declared before Register returns.
    std::call_once(once, [] {
        RegisterDownloadObb();
        AppSettings::DeclareKeys({"update.parallelDownloads", "update.unpackRatio", "update.unpackMaxBytes",
                                  "update.manifestStallSeconds", "update.manifestTimeoutSeconds",
                                  release_trust::kPublicKeysSetting});
    });
}

}  // namespace update
