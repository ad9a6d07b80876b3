#pragma once
// Static operations scripts call to talk to the host. Main thread only.
#include <functional>
#include <string>

class XLuaHelper final {
public:
    // Appends a handler of the Android back key (Game::onAndroidBackKey).
    static void RegistOnAndroidBackKey(std::function<void()> callback);
    // The host's operations of the same names, when a host exists.
    static void ShowBootScreen();
    static void CloseBootScreen();
    // The boot screen's progress display, when a boot screen is shown.
    static void UpdateBootingProgress(float percent, const std::string& info);
};
