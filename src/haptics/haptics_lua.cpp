// Script view of the haptics: VibrateHelper, VibrateAndroid's tunables and VibrateTypes.
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"

namespace {

// Scripts set the tunables one by one: each value is checked as SetVibrateParams
// checks it, so a value the device refuses fails where it is given.
template <auto Ref>
auto CheckedDuration(const char* name) {
    // The check throws before the assignment, so a refused value leaves the tunable as it was. Ref
    // is the accessor function itself, called on each write, so the value lands in the state that
    // is current then, not the one current at registration. Only the pointer `name` is captured,
    // so it must outlive the setter; the string literals passed below do.
    return [name](int64_t v) {
        VibrateAndroid::CheckDuration(name, v);
        Ref() = v;
    };
}
// Works like CheckedDuration, with the lower bound passed in because it differs between tunables.
// -1 is accepted whatever `lowest` is.
template <auto Ref>
auto CheckedAmplitude(const char* name, int32_t lowest) {
    return [name, lowest](int32_t v) {
        VibrateAndroid::CheckAmplitude(name, v, lowest);
        Ref() = v;
    };
}

}  // namespace

// The module name must match the one declared and added in register_lua.cpp.
SALVO_LUA_MODULE(haptics) {
    using T = VibrateTypes;
    // Scripts get the C++ enumerators' own values, the numbers that index the pattern table. A new
    // type needs an entry here to be reachable by name, and also a pattern and a higher
    // kPatternCount in vibrate_android.cpp.
    lua::Enum<VibrateTypes>("VibrateTypes",
                            {{"Selection", T::Selection}, {"Success", T::Success}, {"Warning", T::Warning},
                             {"Failure", T::Failure}, {"Skill", T::Skill}, {"LightImpact", T::LightImpact},
                             {"MediumImpact", T::MediumImpact}, {"HeavyImpact", T::HeavyImpact},
                             {"RigidImpact", T::RigidImpact}, {"SoftImpact", T::SoftImpact}});
    // The trailing strings name the parameters for scripts, so they have to follow the order of
    // the C++ signature. isAndroidVibrateSupported is given a getter only, while _vibrate_on can
    // also be written, without a check.
    lua::Class<VibrateHelper>("VibrateHelper")
        .StaticProperty("isAndroidVibrateSupported", &VibrateHelper::isAndroidVibrateSupported)
        .StaticProperty("_vibrate_on", StateField<&VibrateHelper::_vibrate_on>::Get,
                        StateField<&VibrateHelper::_vibrate_on>::Set)
        .Static("Vibrate", &VibrateHelper::Vibrate)
        .Static("ContinuousVibrate", &VibrateHelper::ContinuousVibrate, "seconds, amplitude")
        .Static("VibrateByType", &VibrateHelper::VibrateByType, "vibrateType")
        .Static("PlayIOSHapticPattern", &VibrateHelper::PlayIOSHapticPattern, "path")
        .Static("IsSupportedVibrate", &VibrateHelper::IsSupportedVibrate)
        .Static("CancelVibrate", &VibrateHelper::CancelVibrate)
        .Static("SetVibrateEnabled", &VibrateHelper::SetVibrateEnabled, "enable")
        .Static("SetVibrateParams", &VibrateHelper::SetVibrateParams,
                "lightDuration, mediumDuration, heavyDuration, rigidDuration, softDuration, lightAmplitude, "
                "mediumAmplitude, heavyAmplitude, rigidAmplitude, softAmplitude");
    // Each tunable is read directly but written through a checking setter. The accessor in the
    // template argument decides which field changes and the string only labels the error, so the
    // two must be kept in step. LightAmplitude = 0 throws because its lowest value is 1, while
    // MediumAmplitude = 0 passes. By the formula in its help text, Remap takes 5 from 0..10 onto
    // 100..200 as 5 / 10 * 100 + 100 = 150.
    lua::Class<VibrateAndroid>("VibrateAndroid")
        .StaticProperty("LightDuration", StateField<&VibrateAndroid::LightDuration>::Get,
                        CheckedDuration<&VibrateAndroid::LightDuration>("LightDuration"))
        .StaticProperty("MediumDuration", StateField<&VibrateAndroid::MediumDuration>::Get,
                        CheckedDuration<&VibrateAndroid::MediumDuration>("MediumDuration"))
        .StaticProperty("HeavyDuration", StateField<&VibrateAndroid::HeavyDuration>::Get,
                        CheckedDuration<&VibrateAndroid::HeavyDuration>("HeavyDuration"))
        .StaticProperty("RigidDuration", StateField<&VibrateAndroid::RigidDuration>::Get,
                        CheckedDuration<&VibrateAndroid::RigidDuration>("RigidDuration"))
        .StaticProperty("SoftDuration", StateField<&VibrateAndroid::SoftDuration>::Get,
                        CheckedDuration<&VibrateAndroid::SoftDuration>("SoftDuration"))
        .StaticProperty("LightAmplitude", StateField<&VibrateAndroid::LightAmplitude>::Get,
                        CheckedAmplitude<&VibrateAndroid::LightAmplitude>("LightAmplitude", 1))
        .StaticProperty("MediumAmplitude", StateField<&VibrateAndroid::MediumAmplitude>::Get,
                        CheckedAmplitude<&VibrateAndroid::MediumAmplitude>("MediumAmplitude", 0))
        .StaticProperty("HeavyAmplitude", StateField<&VibrateAndroid::HeavyAmplitude>::Get,
                        CheckedAmplitude<&VibrateAndroid::HeavyAmplitude>("HeavyAmplitude", 0))
        .StaticProperty("RigidAmplitude", StateField<&VibrateAndroid::RigidAmplitude>::Get,
                        CheckedAmplitude<&VibrateAndroid::RigidAmplitude>("RigidAmplitude", 0))
        .StaticProperty("SoftAmplitude", StateField<&VibrateAndroid::SoftAmplitude>::Get,
                        CheckedAmplitude<&VibrateAndroid::SoftAmplitude>("SoftAmplitude", 0))
        .Static("AndroidSDKVersion", &VibrateAndroid::AndroidSDKVersion)
        .Static("AndroidHasVibrator", &VibrateAndroid::AndroidHasVibrator)
        .Static("AndroidHasAmplitudeControl", &VibrateAndroid::AndroidHasAmplitudeControl)
        .Static("AndroidCancelVibrations", &VibrateAndroid::AndroidCancelVibrations)
        .Static("SetVibrateParams", &VibrateAndroid::SetVibrateParams,
                "lightDuration, mediumDuration, heavyDuration, rigidDuration, softDuration, lightAmplitude, "
                "mediumAmplitude, heavyAmplitude, rigidAmplitude, softAmplitude")
        .Static("Remap", &VibrateAndroid::Remap, "x, a, b, c, d",
                "x: the value, mapped from a..b onto c..d: (x - a) / (b - a) * (d - c) + c");
}
