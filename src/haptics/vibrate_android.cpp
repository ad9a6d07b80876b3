/*
 * Turns a vibration type into timings and strengths and plays them on the Android vibrator. The
 * tunables, the patterns built from them and the cached API level share one State held by the
 * current Services. A typed vibration looks up its pattern, building the table on first use, and
 * then goes out as a one-shot or a waveform. From API level 26 amplitudes are sent along; below
 * that only the timings are.
 */
#include "haptics/vibrate_android.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/services.h"
#include "engine/settings.h"
#include "platform/android_vibrator.h"
#include "platform/sdk_services.h"

namespace {

// Must cover the highest VibrateTypes value plus one: BuildPatterns indexes by enumerator without
// a range check.
constexpr int kPatternCount = 10;

// Reads the number after the first '-': "API-33 (x)" yields the three characters "33 ", trimmed to
// "33", so 33. A missing dash or anything but digits left after trimming gives 0, which callers
// treat as older than 26.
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

struct VibrateAndroid::State {
    int64_t LightDuration = 20;
    int64_t MediumDuration = 40;
    int64_t HeavyDuration = 80;
    int64_t RigidDuration = 20;
    int64_t SoftDuration = 80;
    int32_t LightAmplitude = 20;
    int32_t MediumAmplitude = 120;
    int32_t HeavyAmplitude = 255;
    int32_t RigidAmplitude = 255;
    int32_t SoftAmplitude = 40;
    std::array<Pattern, kPatternCount> patterns;
    bool built = false;
    // -1 means not asked yet. A failed parse stores 0, so it is not retried either.
    int32_t sdkVersion = -1;  // asked once
};

// Looked up on each call, so the accessors below follow a change of the current Services.
VibrateAndroid::State& VibrateAndroid::Params() { return engine::Services::Current().Get<State>(); }
int64_t& VibrateAndroid::LightDuration() { return Params().LightDuration; }
int64_t& VibrateAndroid::MediumDuration() { return Params().MediumDuration; }
int64_t& VibrateAndroid::HeavyDuration() { return Params().HeavyDuration; }
int64_t& VibrateAndroid::RigidDuration() { return Params().RigidDuration; }
int64_t& VibrateAndroid::SoftDuration() { return Params().SoftDuration; }
int32_t& VibrateAndroid::LightAmplitude() { return Params().LightAmplitude; }
int32_t& VibrateAndroid::MediumAmplitude() { return Params().MediumAmplitude; }
int32_t& VibrateAndroid::HeavyAmplitude() { return Params().HeavyAmplitude; }
int32_t& VibrateAndroid::RigidAmplitude() { return Params().RigidAmplitude; }
int32_t& VibrateAndroid::SoftAmplitude() { return Params().SoftAmplitude; }

// Copies the tunables into the table, so a value written later through an accessor reaches the
// patterns only at the next build. Each pattern needs as many amplitudes as timings, since Android
// pairs them by index.
void VibrateAndroid::BuildPatterns() {
    State& s = Params();
    const int64_t L = s.LightDuration, M = s.MediumDuration, H = s.HeavyDuration, R = s.RigidDuration,
                  S = s.SoftDuration;
    const int32_t La = s.LightAmplitude, Ma = s.MediumAmplitude, Ha = s.HeavyAmplitude, Ra = s.RigidAmplitude,
                  Sa = s.SoftAmplitude;
    auto& p = s.patterns;
    // A single entry with no leading pause, because Selection is played as a one-shot from element
    // 0.
    p[int(VibrateTypes::Selection)] = {{L}, {La}};
    // The leading 0 is the initial wait that Android's timing-only patterns start with. With the
    // defaults this is 20 ms at strength 20, a 20 ms pause, then 80 ms at 255.
    p[int(VibrateTypes::Success)] = {{0, L, L, H}, {0, La, 0, Ha}};
    p[int(VibrateTypes::Warning)] = {{0, H, L, M}, {0, Ha, 0, Ma}};
    p[int(VibrateTypes::Failure)] = {{0, M, L, M, L, H, L, L}, {0, Ma, 0, Ma, 0, Ha, 0, La}};
    // The second amplitude is 0, so as a waveform the defaults give 20 ms of silence and then 40
    // ms at 120.
    p[int(VibrateTypes::Skill)] = {{0, L, M}, {0, 0, Ma}};
    p[int(VibrateTypes::LightImpact)] = {{0, L}, {0, La}};
    p[int(VibrateTypes::MediumImpact)] = {{0, M}, {0, Ma}};
    p[int(VibrateTypes::HeavyImpact)] = {{0, H}, {0, Ha}};
    p[int(VibrateTypes::RigidImpact)] = {{0, R}, {0, Ra}};
    p[int(VibrateTypes::SoftImpact)] = {{0, S}, {0, Sa}};
    s.built = true;
}

const VibrateAndroid::Pattern& VibrateAndroid::GetPattern(VibrateTypes type) {
    // Static so that a reference to it can be returned for an unknown type; its empty timings tell
    // AndroidVibrate to play nothing.
    static const Pattern none;
    if (!Params().built) BuildPatterns();
    const int index = static_cast<int>(type);
    return index >= 0 && index < kPatternCount ? Params().patterns[index] : none;
}

void VibrateAndroid::CheckDuration(const char* name, int64_t milliseconds) {
    if (milliseconds <= 0)
        throw std::invalid_argument(std::string("VibrateAndroid: ") + name + " must be above 0 ms (" + name + "=" +
                                    std::to_string(milliseconds) + ")");
}

void VibrateAndroid::CheckAmplitude(const char* name, int32_t amplitude, int32_t lowest) {
    // -1 lies outside the range and is let through first. With lowest 1, 0 and 256 throw while 1
    // and 255 pass.
    if (amplitude != -1 && (amplitude < lowest || amplitude > 255))
        throw std::invalid_argument(std::string("VibrateAndroid: ") + name + " must be -1 (the default strength) or " +
                                    std::to_string(lowest) + "..255 (" + name + "=" + std::to_string(amplitude) + ")");
}

void VibrateAndroid::SetVibrateParams(int64_t lightDuration, int64_t mediumDuration, int64_t heavyDuration,
                                      int64_t rigidDuration, int64_t softDuration, int32_t lightAmplitude,
                                      int32_t mediumAmplitude, int32_t heavyAmplitude, int32_t rigidAmplitude,
                                      int32_t softAmplitude) {
    // All ten checks come before the first write, so a bad argument throws with the old settings
    // intact.
    CheckDuration("lightDuration", lightDuration);
    CheckDuration("mediumDuration", mediumDuration);
    CheckDuration("heavyDuration", heavyDuration);
    CheckDuration("rigidDuration", rigidDuration);
    CheckDuration("softDuration", softDuration);
    // The light strength also feeds the Selection one-shot, and Android refuses a one-shot of
    // amplitude 0. The others are used only in waveforms, where 0 means off.
    CheckAmplitude("lightAmplitude", lightAmplitude, 1);
    CheckAmplitude("mediumAmplitude", mediumAmplitude, 0);
    CheckAmplitude("heavyAmplitude", heavyAmplitude, 0);
    CheckAmplitude("rigidAmplitude", rigidAmplitude, 0);
    CheckAmplitude("softAmplitude", softAmplitude, 0);
    Params().LightDuration = lightDuration;
    Params().MediumDuration = mediumDuration;
    Params().HeavyDuration = heavyDuration;
    Params().RigidDuration = rigidDuration;
    Params().SoftDuration = softDuration;
    Params().LightAmplitude = lightAmplitude;
    Params().MediumAmplitude = mediumAmplitude;
    Params().HeavyAmplitude = heavyAmplitude;
    Params().RigidAmplitude = rigidAmplitude;
    Params().SoftAmplitude = softAmplitude;
    // Rebuilt at once, because GetPattern would otherwise keep serving a table that is already
    // built.
    BuildPatterns();
}

AndroidVibrator& VibrateAndroid::Vibrator() { return SdkServices::Vibrator(); }

int32_t VibrateAndroid::AndroidSDKVersion() {
    // A reference, so the assignment below fills the cache in State.
    int32_t& level = Params().sdkVersion;
    if (level < 0) level = ParseApiLevel(engine::SystemInfo::operatingSystem());
    return level;
}

bool VibrateAndroid::AndroidHasVibrator() { return Vibrator().hasVibrator(); }

bool VibrateAndroid::AndroidHasAmplitudeControl() {
    // The level is tested first, so an older system is never asked about amplitude control, which
    // Android added in API 26.
    return AndroidSDKVersion() >= 26 && Vibrator().hasAmplitudeControl();
}

void VibrateAndroid::AndroidCancelVibrations() { Vibrator().cancel(); }

void VibrateAndroid::AndroidVibrate(int64_t milliseconds, int32_t amplitude) {
    // Up to level 25 the amplitude is dropped and the device's own strength applies.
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
    // Guards the element 0 access below for types without a pattern.
    if (p.timings.empty()) return;
    // The -1 passed for waveforms is Android's value for playing the pattern once, without
    // repeating.
    if (type == VibrateTypes::Selection) AndroidVibrate(p.timings[0], p.amplitudes[0]);
    else AndroidVibrate(p.timings, p.amplitudes, -1);
}
