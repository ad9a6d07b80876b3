#pragma once
// What the framework beneath the game host needs of it. The host (boot/) is the
// top floor, so the floors below reach it only through this: the script handlers
// of the Android back key, the UI reference resolution taken at boot, and the
// boot screen's operations, which the host installs when it is linked in. Without
// a host (tools, tests of lower floors) the operations do nothing.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/event.h"

struct GameHost final {
    // Script handlers of the Android back key, in registration order; emptied by the host's cleanup.
    static inline engine::Event<> onAndroidBackKey;
    // Reference resolution of the canvas scaler on "UI/Canvas", taken at boot.
    static inline glm::vec2 UIResolution{0.0f, 0.0f};

    static inline std::function<void()> showBootScreen;
    static inline std::function<void()> closeBootScreen;
    static inline std::function<void(float percent, const std::string& info)> updateBootingProgress;

    static void ShowBootScreen() {
        if (showBootScreen) showBootScreen();
    }
    static void CloseBootScreen() {
        if (closeBootScreen) closeBootScreen();
    }
    static void UpdateBootingProgress(float percent, const std::string& info) {
        if (updateBootingProgress) updateBootingProgress(percent, info);
    }
};
