// Script view of the haptics: VibrateHelper, VibrateAndroid's tunables and VibrateTypes.
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "lua/lua_class.h"

namespace {

// Scripts set the tunables one by one: each value is checked as SetVibrateParams
// checks it, so a value the device refuses fails where it is given.
template <int64_t* V>
auto CheckedDuration(const char* name) {
    return [name](int64_t v) { VibrateAndroid::CheckDuration(name, v), *V = v; };
}
template <int32_t* V>
auto CheckedAmplitude(const char* name, int32_t lowest) {
    return [name, lowest](int32_t v) { VibrateAndroid::CheckAmplitude(name, v, lowest), *V = v; };
}

}  // namespace

SALVO_LUA_MODULE(haptics) {
    using T = VibrateTypes;
    lua::Enum<VibrateTypes>("VibrateTypes",
                            {{"Selection", T::Selection}, {"Success", T::Success}, {"Warning", T::Warning},
                             {"Failure", T::Failure}, {"Skill", T::Skill}, {"LightImpact", T::LightImpact},
                             {"MediumImpact", T::MediumImpact}, {"HeavyImpact", T::HeavyImpact},
                             {"RigidImpact", T::RigidImpact}, {"SoftImpact", T::SoftImpact}});
    lua::Class<VibrateHelper>("VibrateHelper")
        .StaticProperty("isAndroidVibrateSupported", &VibrateHelper::isAndroidVibrateSupported)
        .StaticField("_vibrate_on", &VibrateHelper::_vibrate_on)
        .Static("Vibrate", &VibrateHelper::Vibrate)
        .Static("ContinuousVibrate", &VibrateHelper::ContinuousVibrate)
        .Static("VibrateByType", &VibrateHelper::VibrateByType)
        .Static("PlayIOSHapticPattern", &VibrateHelper::PlayIOSHapticPattern)
        .Static("IsSupportedVibrate", &VibrateHelper::IsSupportedVibrate)
        .Static("CancelVibrate", &VibrateHelper::CancelVibrate)
        .Static("SetVibrateEnabled", &VibrateHelper::SetVibrateEnabled)
        .Static("SetVibrateParams", &VibrateHelper::SetVibrateParams);
    lua::Class<VibrateAndroid>("VibrateAndroid")
        .StaticProperty("LightDuration", [] { return VibrateAndroid::LightDuration; },
                        CheckedDuration<&VibrateAndroid::LightDuration>("LightDuration"))
        .StaticProperty("MediumDuration", [] { return VibrateAndroid::MediumDuration; },
                        CheckedDuration<&VibrateAndroid::MediumDuration>("MediumDuration"))
        .StaticProperty("HeavyDuration", [] { return VibrateAndroid::HeavyDuration; },
                        CheckedDuration<&VibrateAndroid::HeavyDuration>("HeavyDuration"))
        .StaticProperty("RigidDuration", [] { return VibrateAndroid::RigidDuration; },
                        CheckedDuration<&VibrateAndroid::RigidDuration>("RigidDuration"))
        .StaticProperty("SoftDuration", [] { return VibrateAndroid::SoftDuration; },
                        CheckedDuration<&VibrateAndroid::SoftDuration>("SoftDuration"))
        .StaticProperty("LightAmplitude", [] { return VibrateAndroid::LightAmplitude; },
                        CheckedAmplitude<&VibrateAndroid::LightAmplitude>("LightAmplitude", 1))
        .StaticProperty("MediumAmplitude", [] { return VibrateAndroid::MediumAmplitude; },
                        CheckedAmplitude<&VibrateAndroid::MediumAmplitude>("MediumAmplitude", 0))
        .StaticProperty("HeavyAmplitude", [] { return VibrateAndroid::HeavyAmplitude; },
                        CheckedAmplitude<&VibrateAndroid::HeavyAmplitude>("HeavyAmplitude", 0))
        .StaticProperty("RigidAmplitude", [] { return VibrateAndroid::RigidAmplitude; },
                        CheckedAmplitude<&VibrateAndroid::RigidAmplitude>("RigidAmplitude", 0))
        .StaticProperty("SoftAmplitude", [] { return VibrateAndroid::SoftAmplitude; },
                        CheckedAmplitude<&VibrateAndroid::SoftAmplitude>("SoftAmplitude", 0))
        .Static("AndroidSDKVersion", &VibrateAndroid::AndroidSDKVersion)
        .Static("AndroidHasVibrator", &VibrateAndroid::AndroidHasVibrator)
        .Static("AndroidHasAmplitudeControl", &VibrateAndroid::AndroidHasAmplitudeControl)
        .Static("AndroidCancelVibrations", &VibrateAndroid::AndroidCancelVibrations)
        .Static("SetVibrateParams", &VibrateAndroid::SetVibrateParams)
        .Static("Remap", &VibrateAndroid::Remap);
}
