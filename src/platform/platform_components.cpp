// The platform components by name, so scene descriptions can place ads with
// their ad unit ids (and the consent receiver) like any other component.
#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "platform/interstitial_ad_max.h"
#include "platform/reward_ad_max.h"
#include "platform/ump_sdk.h"

namespace {

template <class Ad>
void ReadAdUnit(Ad& ad, const rapidjson::Value& fields, engine::SceneReadContext&) {
    ad.adUnitId = engine::json::String(fields, "adUnitId", ad.adUnitId);
}

}  // namespace

namespace platform {
void RegisterPlatformComponents() {
    engine::ComponentRegistry::Register<RewardAdMax>("RewardAdMax", ReadAdUnit<RewardAdMax>);
    engine::ComponentRegistry::Register<InterstitialAdMax>("InterstitialAdMax", ReadAdUnit<InterstitialAdMax>);
    engine::ComponentRegistry::Register<UMPSDK>("UMPSDK");
}
}  // namespace platform
