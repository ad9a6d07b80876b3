/*
 * Runs the registration function of each listed ui type or group of types. The once flag also
 * covers calls from several threads, which wait until the first has finished. A new registration
 * function needs both a declaration and a call here.
 */
#include "ui/register.h"

#include <mutex>

namespace ui {

// Defined beside the types they register.
void RegisterAdButton();
void RegisterButtonSpriteSwap();
void RegisterEventTriggerListener();
void RegisterPageView();
void RegisterScrollPoolKinds();
void RegisterUiGizmos();
void RegisterUiClipMask();
void RegisterVirtualList();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterAdButton();
        RegisterButtonSpriteSwap();
        RegisterEventTriggerListener();
        RegisterPageView();
        RegisterScrollPoolKinds();
        RegisterUiGizmos();
        RegisterUiClipMask();
        RegisterVirtualList();
    });
}

}  // namespace ui
