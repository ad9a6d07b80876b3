// The application's life events, delivered to components and listeners.
#include "engine/application.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

using detail::Lifecycle;

namespace {
void ReportListener(const char* what) { Log::Error(std::string("[Application] An event listener failed: ") + what); }
}  // namespace

void Application::Quit() {
    if (detail::Life().quitting) return;
    // Set before the broadcast, so a component that calls Quit from OnApplicationQuit returns at
    // the check above instead of starting a second round.
    detail::Life().quitting = true;
    Lifecycle::Broadcast([](Component& c) { c.OnApplicationQuit(); });
    quitting.InvokeGuarded(ReportListener);
}

void Application::SetFocus(bool hasFocus) {
    if (detail::Life().focused == hasFocus) return;
    // Stored before anyone is told, so handlers that ask isFocused already read the new value, and
    // components hear of it before the listeners of focusChanged.
    detail::Life().focused = hasFocus;
    Lifecycle::Broadcast([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
    focusChanged.InvokeGuarded(ReportListener, hasFocus);
}

void Application::SetPause(bool paused) {
    if (detail::Life().paused == paused) return;
    detail::Life().paused = paused;
    Lifecycle::Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
    pauseChanged.InvokeGuarded(ReportListener, paused);
}

detail::LifeState& detail::Life() { return Services::Current().Get<LifeState>(); }

// The events are static members and outlive this state, so without the clearing here handlers from
// one run would still be called in the next.
detail::LifeState::~LifeState() {
    Application::quitting.Clear();
    Application::focusChanged.Clear();
    Application::pauseChanged.Clear();
}

void Application::ResetState() {
    detail::Life();  // the handlers go even when this run never asked
    Services::Current().Reset<detail::LifeState>();
}

}  // namespace engine
