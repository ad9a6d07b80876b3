// Script view of the haptics: VibrateHelper, VibrateAndroid's tunables and VibrateTypes.
#include "lua/state_field.h"
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(haptics) {
    using T = VibrateTypes;
    lua::Enum<VibrateTypes>("VibrateTypes",
                            {{"Selection", T::Selection}, {"Success", T::Success}, {"Warning", T::Warning},
                             {"Failure", T::Failure}, {"Skill", T::Skill}, {"LightImpact", T::LightImpact},
                             {"MediumImpact", T::MediumImpact}, {"HeavyImpact", T::HeavyImpact},
                             {"RigidImpact", T::RigidImpact}, {"SoftImpact", T::SoftImpact}});
    lua::Class<VibrateHelper>("VibrateHelper")
        .StaticProperty("isAndroidVibrateSupported", &VibrateHelper::isAndroidVibrateSupported)
        .StaticProperty("_vibrate_on", StateField<&VibrateHelper::_vibrate_on>::Get, StateField<&VibrateHelper::_vibrate_on>::Set)
        .Static("Vibrate", &VibrateHelper::Vibrate)
        .Static("ContinuousVibrate", &VibrateHelper::ContinuousVibrate)
        .Static("VibrateByType", &VibrateHelper::VibrateByType)
        .Static("PlayIOSHapticPattern", &VibrateHelper::PlayIOSHapticPattern)
        .Static("IsSupportedVibrate", &VibrateHelper::IsSupportedVibrate)
        .Static("CancelVibrate", &VibrateHelper::CancelVibrate)
        .Static("SetVibrateEnabled", &VibrateHelper::SetVibrateEnabled)
        .Static("SetVibrateParams", &VibrateHelper::SetVibrateParams);
    lua::Class<VibrateAndroid>("VibrateAndroid")
        .StaticProperty("LightDuration", StateField<&VibrateAndroid::LightDuration>::Get, StateField<&VibrateAndroid::LightDuration>::Set)
        .StaticProperty("MediumDuration", StateField<&VibrateAndroid::MediumDuration>::Get, StateField<&VibrateAndroid::MediumDuration>::Set)
        .StaticProperty("HeavyDuration", StateField<&VibrateAndroid::HeavyDuration>::Get, StateField<&VibrateAndroid::HeavyDuration>::Set)
        .StaticProperty("RigidDuration", StateField<&VibrateAndroid::RigidDuration>::Get, StateField<&VibrateAndroid::RigidDuration>::Set)
        .StaticProperty("SoftDuration", StateField<&VibrateAndroid::SoftDuration>::Get, StateField<&VibrateAndroid::SoftDuration>::Set)
        .StaticProperty("LightAmplitude", StateField<&VibrateAndroid::LightAmplitude>::Get, StateField<&VibrateAndroid::LightAmplitude>::Set)
        .StaticProperty("MediumAmplitude", StateField<&VibrateAndroid::MediumAmplitude>::Get, StateField<&VibrateAndroid::MediumAmplitude>::Set)
        .StaticProperty("HeavyAmplitude", StateField<&VibrateAndroid::HeavyAmplitude>::Get, StateField<&VibrateAndroid::HeavyAmplitude>::Set)
        .StaticProperty("RigidAmplitude", StateField<&VibrateAndroid::RigidAmplitude>::Get, StateField<&VibrateAndroid::RigidAmplitude>::Set)
        .StaticProperty("SoftAmplitude", StateField<&VibrateAndroid::SoftAmplitude>::Get, StateField<&VibrateAndroid::SoftAmplitude>::Set)
        .Static("AndroidSDKVersion", &VibrateAndroid::AndroidSDKVersion)
        .Static("AndroidHasVibrator", &VibrateAndroid::AndroidHasVibrator)
        .Static("AndroidHasAmplitudeControl", &VibrateAndroid::AndroidHasAmplitudeControl)
        .Static("AndroidCancelVibrations", &VibrateAndroid::AndroidCancelVibrations)
        .Static("SetVibrateParams", &VibrateAndroid::SetVibrateParams)
        .Static("Remap", &VibrateAndroid::Remap);
}
