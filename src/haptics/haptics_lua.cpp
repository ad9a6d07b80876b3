// Script view of the haptics: VibrateHelper, VibrateAndroid's tunables and VibrateTypes.
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "lua/lua_class.h"

// Registers the haptics types with Lua. The quoted strings are the names scripts use, so renaming
// one breaks scripts even when the C++ name stays the same.
SALVO_LUA_MODULE(haptics) {
    using T = VibrateTypes;
    // The list is written by hand: a value added to the C++ enum stays unknown to scripts under
    // its name until it gets an entry here.
    lua::Enum<VibrateTypes>("VibrateTypes",
                            {{"Selection", T::Selection}, {"Success", T::Success}, {"Warning", T::Warning},
                             {"Failure", T::Failure}, {"Skill", T::Skill}, {"LightImpact", T::LightImpact},
                             {"MediumImpact", T::MediumImpact}, {"HeavyImpact", T::HeavyImpact},
                             {"RigidImpact", T::RigidImpact}, {"SoftImpact", T::SoftImpact}});
    // isAndroidVibrateSupported is registered as a property and IsSupportedVibrate as a function,
    // so scripts read the first and call the second. `_vibrate_on` is bound by address as a field,
    // next to the SetVibrateEnabled function.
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
    // Durations and amplitudes are bound by the address of the static variables, so they have to
    // remain static data members for these entries to compile. SetVibrateParams also exists on
    // VibrateHelper; the two are separate entries bound to different functions, so a signature
    // change in one does not carry over to the other.
    lua::Class<VibrateAndroid>("VibrateAndroid")
        .StaticField("LightDuration", &VibrateAndroid::LightDuration)
        .StaticField("MediumDuration", &VibrateAndroid::MediumDuration)
        .StaticField("HeavyDuration", &VibrateAndroid::HeavyDuration)
        .StaticField("RigidDuration", &VibrateAndroid::RigidDuration)
        .StaticField("SoftDuration", &VibrateAndroid::SoftDuration)
        .StaticField("LightAmplitude", &VibrateAndroid::LightAmplitude)
        .StaticField("MediumAmplitude", &VibrateAndroid::MediumAmplitude)
        .StaticField("HeavyAmplitude", &VibrateAndroid::HeavyAmplitude)
        .StaticField("RigidAmplitude", &VibrateAndroid::RigidAmplitude)
        .StaticField("SoftAmplitude", &VibrateAndroid::SoftAmplitude)
        .Static("AndroidSDKVersion", &VibrateAndroid::AndroidSDKVersion)
        .Static("AndroidHasVibrator", &VibrateAndroid::AndroidHasVibrator)
        .Static("AndroidHasAmplitudeControl", &VibrateAndroid::AndroidHasAmplitudeControl)
        .Static("AndroidCancelVibrations", &VibrateAndroid::AndroidCancelVibrations)
        .Static("SetVibrateParams", &VibrateAndroid::SetVibrateParams)
        .Static("Remap", &VibrateAndroid::Remap);
}
