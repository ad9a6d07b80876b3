/*
 * Runs the three registrations below in a fixed order; callers that arrive during the first run
 * block until it has finished.
 */
#include "scripting/register.h"

#include <mutex>

namespace scripting {

// Defined beside the types they register.
void RegisterLuaBigFileBufferAsset();
void RegisterReferGameObjects();
void RegisterStateMachineBridge();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterLuaBigFileBufferAsset();
        RegisterReferGameObjects();
        RegisterStateMachineBridge();
    });
}

}  // namespace scripting
