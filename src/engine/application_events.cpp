// The application's life events, delivered to components and listeners.
#include "engine/application.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"

namespace engine {

using detail::Lifecycle;

namespace {
// Handed to InvokeGuarded below as the error callback, so a listener failure ends up as a log
// line.
void ReportListener(const char* what) { Log::Error(std::string("[Application] An event listener failed: ") + what); }
}  // namespace

void Application::Quit() {
    if (quitting_) return;
    // Set before the broadcast, so a component that calls Quit from OnApplicationQuit returns at
    // once instead of starting a second round.
    quitting_ = true;
    Lifecycle::Broadcast([](Component& c) { c.OnApplicationQuit(); });
    quitting.InvokeGuarded(ReportListener);
}

void Application::SetFocus(bool hasFocus) {
    if (focused_ == hasFocus) return;
    // Stored before anyone is told, so handlers that read isFocused() see the new value.
    focused_ = hasFocus;
    Lifecycle::Broadcast([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
    focusChanged.InvokeGuarded(ReportListener, hasFocus);
}

void Application::SetPause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Lifecycle::Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
    pauseChanged.InvokeGuarded(ReportListener, paused);
}

// Assigns the fields directly, so no component or listener hears of the change.
void Application::ResetState() {
    quitting_ = false;
    focused_ = true;
    paused_ = false;
    targetFrameRate_ = -1;
    quitting.Clear();
    focusChanged.Clear();
    pauseChanged.Clear();
}

}  // namespace engine
