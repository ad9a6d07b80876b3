/*
 * Plays out a download in which no bytes move: a coroutine advances a byte count frame by frame
 * and reports it by messages to a named receiver object. Start launches the task; Continue and
 * ResumeOnCell then only change the shared pause code and network flag, which the task reads on
 * its next frame. Pause changes made while it runs go through SetPause, so the receiver hears of
 * them.
 */
#include "platform/obb_download_desktop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/services.h"
#include "engine/time.h"
#include "platform/platform_settings.h"
#include "util/log.h"

namespace obb_desktop {

namespace {

constexpr float kReportEvery = 0.25f;  // unscaled seconds between progress reports
constexpr int32_t kRunning = -1;
constexpr int32_t kPausedNeedsCellular = 1;
constexpr int32_t kPausedByUser = 2;

struct Simulation {
    engine::Coroutine task;
    int32_t pause = kRunning;
    bool cellularAllowed = false;
};

// The process root holds the simulated download, as the platform's own
// download would outlast a restart of the game.
Simulation& Current() { return engine::Services::Current().Get<Simulation>(); }

void Send(const std::string& method, const std::string& arg) {
    const std::string& receiver = PlatformSettings::Current().obbReceiver;
    if (auto* target = engine::GameObject::Find(receiver)) target->SendMessage(method, arg);
    else
        util::LogError("[AndroidBridge] expansion-file receiver {0} is gone", receiver);
}

// Setting the code already in force returns early, so the receiver hears only of real changes.
void SetPause(int32_t code) {
    auto& sim = Current();
    if (sim.pause == code) return;
    sim.pause = code;
    Send("setObbDownloadPausedByWifi", std::to_string(code));
    Send("setObbDownloadState", code == kRunning ? "Downloading" : "Paused");
}

bool OnlyCellular() {
    return engine::Application::InternetReachability() != engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

engine::Task<> Run() {
    const auto& settings = PlatformSettings::Current();
    const double total = std::max(1.0, settings.obbTotalBytes);
    const double speed = std::max(1.0, settings.obbBytesPerSecond);
    double done = 0;
    // Starts at the full interval, so the first frame that is not paused reports at once instead
    // of 0.25 s later.
    float sinceReport = kReportEvery;
    Send("setObbDownloadState", "Downloading");
    while (done < total) {
        co_await engine::NextFrame{};
        auto& sim = Current();
        // The two tests are opposites on network and permission, so a pause set by the first is
        // not lifted by the second. Neither touches code 2, so a player's pause outlasts network
        // changes.
        if (sim.pause == kRunning && OnlyCellular() && !sim.cellularAllowed) SetPause(kPausedNeedsCellular);
        if (sim.pause == kPausedNeedsCellular && (!OnlyCellular() || sim.cellularAllowed)) SetPause(kRunning);
        if (sim.pause != kRunning) continue;
        const float dt = engine::Time::unscaledDeltaTime();
        done = std::min(total, done + speed * dt);
        sinceReport += dt;
        if (sinceReport >= kReportEvery || done >= total) {
            sinceReport = 0;
            // With 250 of 1000 bytes done at 500 bytes per second, the time left is 750 / 500 *
            // 1000 = 1500 ms and the speed reads 0.488281, in units of 1024 bytes.
            Send("onObbDownloadProgress",
                 "{\"mOverallTotal\":" + std::to_string(static_cast<int64_t>(total)) +
                     ",\"mOverallProgress\":" + std::to_string(static_cast<int64_t>(done)) +
                     ",\"mTimeRemaining\":" + std::to_string(static_cast<int64_t>((total - done) / speed * 1000)) +
                     ",\"mCurrentSpeed\":" + std::to_string(speed / 1024) + "}");
        }
    }
    Send("setObbDownloadState", "Completed");
    Send("onObbDownloadFinish", "");
}

}  // namespace

void Start() {
    auto& sim = Current();
    if (sim.task.IsRunning()) return;
    sim.pause = kRunning;
    sim.cellularAllowed = false;
    sim.task = CoroutineHelper::Run(Run());
}

void Continue() {
    auto& sim = Current();
    if (!sim.task.IsRunning()) return;
    // A player's pause is lifted even on a mobile network; without permission for it, the task's
    // next frame then sets code 1.
    if (sim.pause == kRunning) SetPause(kPausedByUser);
    else if (sim.pause == kPausedByUser || !OnlyCellular()) SetPause(kRunning);
}

void ResumeOnCell() {
    auto& sim = Current();
    sim.cellularAllowed = true;
    if (sim.task.IsRunning() && sim.pause != kRunning) SetPause(kRunning);
}

void Reset() {
    auto& sim = Current();
    if (sim.task) CoroutineHelper::StopCoroutine(sim.task);
    sim = Simulation{};
}

}  // namespace obb_desktop
