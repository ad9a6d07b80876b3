#include "haptics/vibrate_android.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/settings.h"
#include "platform/android_vibrator.h"
#include "platform/sdk_services.h"

namespace {

constexpr int kPatternCount = 10;

std::array<VibrateAndroid::Pattern, kPatternCount>& Patterns() {
    static std::array<VibrateAndroid::Pattern, kPatternCount> patterns;
    return patterns;
}

bool& Built() {
    static bool built = false;
    return built;
}

int32_t ParseApiLevel(const std::string& os) {
    const size_t dash = os.find('-');
    if (dash == std::string::npos) return 0;
    std::string digits = os.substr(dash + 1, 3);
    size_t first = digits.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    size_t last = digits.find_last_not_of(' ');
    digits = digits.substr(first, last - first + 1);
    int32_t level = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    return ec == std::errc() && end == digits.data() + digits.size() ? level : 0;
}

}  // namespace

void VibrateAndroid::BuildPatterns() {
    const int64_t L = LightDuration, M = MediumDuration, H = HeavyDuration, R = RigidDuration, S = SoftDuration;
    const int32_t La = LightAmplitude, Ma = MediumAmplitude, Ha = HeavyAmplitude, Ra = RigidAmplitude,
                  Sa = SoftAmplitude;
    auto& p = Patterns();
    p[int(VibrateTypes::Selection)] = {{L}, {La}};
    p[int(VibrateTypes::Success)] = {{0, L, L, H}, {0, La, 0, Ha}};
    p[int(VibrateTypes::Warning)] = {{0, H, L, M}, {0, Ha, 0, Ma}};
    p[int(VibrateTypes::Failure)] = {{0, M, L, M, L, H, L, L}, {0, Ma, 0, Ma, 0, Ha, 0, La}};
    p[int(VibrateTypes::Skill)] = {{0, L, M}, {0, 0, Ma}};
    p[int(VibrateTypes::LightImpact)] = {{0, L}, {0, La}};
    p[int(VibrateTypes::MediumImpact)] = {{0, M}, {0, Ma}};
    p[int(VibrateTypes::HeavyImpact)] = {{0, H}, {0, Ha}};
    p[int(VibrateTypes::RigidImpact)] = {{0, R}, {0, Ra}};
    p[int(VibrateTypes::SoftImpact)] = {{0, S}, {0, Sa}};
    Built() = true;
}

const VibrateAndroid::Pattern& VibrateAndroid::GetPattern(VibrateTypes type) {
    static const Pattern none;
    if (!Built()) BuildPatterns();
    const int index = static_cast<int>(type);
    return index >= 0 && index < kPatternCount ? Patterns()[index] : none;
}

void VibrateAndroid::CheckDuration(const char* name, int64_t milliseconds) {
    if (milliseconds <= 0)
        throw std::invalid_argument(std::string("VibrateAndroid: ") + name + " must be above 0 ms (" + name + "=" +
                                    std::to_string(milliseconds) + ")");
}

void VibrateAndroid::CheckAmplitude(const char* name, int32_t amplitude, int32_t lowest) {
    if (amplitude != -1 && (amplitude < lowest || amplitude > 255))
        throw std::invalid_argument(std::string("VibrateAndroid: ") + name + " must be -1 (the default strength) or " +
                                    std::to_string(lowest) + "..255 (" + name + "=" + std::to_string(amplitude) + ")");
}

void VibrateAndroid::SetVibrateParams(int64_t lightDuration, int64_t mediumDuration, int64_t heavyDuration,
                                      int64_t rigidDuration, int64_t softDuration, int32_t lightAmplitude,
                                      int32_t mediumAmplitude, int32_t heavyAmplitude, int32_t rigidAmplitude,
                                      int32_t softAmplitude) {
    CheckDuration("lightDuration", lightDuration);
    CheckDuration("mediumDuration", mediumDuration);
    CheckDuration("heavyDuration", heavyDuration);
    CheckDuration("rigidDuration", rigidDuration);
    CheckDuration("softDuration", softDuration);
    CheckAmplitude("lightAmplitude", lightAmplitude, 1);
    CheckAmplitude("mediumAmplitude", mediumAmplitude, 0);
    CheckAmplitude("heavyAmplitude", heavyAmplitude, 0);
    CheckAmplitude("rigidAmplitude", rigidAmplitude, 0);
    CheckAmplitude("softAmplitude", softAmplitude, 0);
    LightDuration = lightDuration;
    MediumDuration = mediumDuration;
    HeavyDuration = heavyDuration;
    RigidDuration = rigidDuration;
    SoftDuration = softDuration;
    LightAmplitude = lightAmplitude;
    MediumAmplitude = mediumAmplitude;
    HeavyAmplitude = heavyAmplitude;
    RigidAmplitude = rigidAmplitude;
    SoftAmplitude = softAmplitude;
    BuildPatterns();
}

AndroidVibrator& VibrateAndroid::Vibrator() { return SdkServices::Vibrator(); }

int32_t VibrateAndroid::AndroidSDKVersion() {
    if (_sdkVersion < 0) _sdkVersion = ParseApiLevel(engine::SystemInfo::operatingSystem());
    return _sdkVersion;
}

bool VibrateAndroid::AndroidHasVibrator() { return Vibrator().hasVibrator(); }

bool VibrateAndroid::AndroidHasAmplitudeControl() {
    return AndroidSDKVersion() >= 26 && Vibrator().hasAmplitudeControl();
}

void VibrateAndroid::AndroidCancelVibrations() { Vibrator().cancel(); }

void VibrateAndroid::AndroidVibrate(int64_t milliseconds, int32_t amplitude) {
    if (AndroidSDKVersion() <= 25) Vibrator().vibrate(milliseconds);
    else Vibrator().vibrateOneShot(milliseconds, amplitude);
}

void VibrateAndroid::AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes,
                                    int32_t repeat) {
    if (AndroidSDKVersion() >= 26) Vibrator().vibrateWaveform(pattern, amplitudes, repeat);
    else Vibrator().vibrate(pattern, repeat);
}

void VibrateAndroid::AndroidVibrate(VibrateTypes type) {
    const Pattern& p = GetPattern(type);
    if (p.timings.empty()) return;
    if (type == VibrateTypes::Selection) AndroidVibrate(p.timings[0], p.amplitudes[0]);
    else AndroidVibrate(p.timings, p.amplitudes, -1);
}

void VibrateAndroid::Reset() {
    LightDuration = 20;
    MediumDuration = 40;
    HeavyDuration = 80;
    RigidDuration = 20;
    SoftDuration = 80;
    LightAmplitude = 20;
    MediumAmplitude = 120;
    HeavyAmplitude = 255;
    RigidAmplitude = 255;
    SoftAmplitude = 40;
    BuildPatterns();
    _sdkVersion = -1;
}
