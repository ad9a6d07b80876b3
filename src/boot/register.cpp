/*
 * Runs the boot registration functions behind a once flag, so repeated or concurrent calls
 * register just once.
 */
#include "boot/register.h"

#include <mutex>

namespace boot {

// Defined beside the types they register.
void RegisterBgBestfit();
// A new type needs its function both declared here and called in Register.
void RegisterDownloadObbPrebreaking();
void RegisterFpsDisplay();
void RegisterGame();
void RegisterGameReloader();
void RegisterNotchFit();
void RegisterSrGameOptions();
void RegisterTextLocalization();
void RegisterUiLocalize();
void RegisterUpdateDialogPrebreaking();

void Register() {
    static std::once_flag once;
    // If a function throws, the flag stays unset and the next call starts again from the first.
    std::call_once(once, [] {
        RegisterBgBestfit();
        RegisterDownloadObbPrebreaking();
        RegisterFpsDisplay();
        RegisterGame();
        RegisterGameReloader();
        RegisterNotchFit();
        RegisterSrGameOptions();
        RegisterTextLocalization();
        RegisterUiLocalize();
        RegisterUpdateDialogPrebreaking();
    });
}

}  // namespace boot
