#pragma once
// What the framework beneath the game host needs of it. The host (boot/) is the
// top floor, so the floors below reach it only through this: the script handlers
// of the Android back key, the UI reference resolution taken at boot, and the
// boot screen's operations, which the host installs when it is linked in. Without
// a host (tools, tests of lower floors) the operations do nothing.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "core/run.h"
#include "engine/event.h"

struct GameHost final {
    // Script handlers of the Android back key, in registration order. The run
    // holds them: they are script functions of the run's environment.
    static engine::Event<>& onAndroidBackKey() { return core::Run().Get<BackKey>().handlers; }
    // Reference resolution of the canvas scaler on "UI/Canvas", taken at boot.
    static glm::vec2& UIResolution() { return engine::Services::Current().Get<Resolution>().value; }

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

private:
    struct BackKey {
        engine::Event<> handlers;
    };
    struct Resolution {
        glm::vec2 value{0.0f, 0.0f};
    };
};
