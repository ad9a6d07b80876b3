#include "platform/platform_services.h"

#include "engine/game_object.h"
#include "engine/services.h"
#include "engine/texture.h"
#include "platform/ad_mediation.h"
#include "platform/android_bridge.h"
#include "platform/android_vibrator.h"
#include "platform/attribution.h"
#include "platform/crash_reporting.h"
#include "platform/gallery_saver.h"
#include "platform/games_services.h"
#include "platform/local_notifications.h"
#include "platform/obb_download_desktop.h"
#include "platform/social.h"

namespace {

// The process root holds the services: the SDKs and what they were told
// outlast a restart of the game (they start once per process).
struct Holder {
    std::unique_ptr<PlatformState> state;
};

std::unique_ptr<PlatformState>& Slot() { return engine::Services::Current().Get<Holder>().state; }

}  // namespace

PlatformState::PlatformState() = default;

PlatformState::~PlatformState() {
    sdks.ads.reset();        // its worker raises events into the others' users: stop it first
    sdks.analytics.reset();  // joins a running dependency check
    sdks = Sdks{};           // the rest before the tables and callbacks they may report into
}

PlatformState& PlatformServices::State() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<PlatformState>();
    return *slot;
}

void PlatformServices::Reset() {
    auto& slot = Slot();
    if (!slot) return;
    // The worker threads end while everything they report into is still in place;
    // the rest goes with the fresh state already in force.
    slot->sdks.ads.reset();
    slot->sdks.analytics.reset();
    slot = std::make_unique<PlatformState>();
    obb_desktop::Reset();
}
