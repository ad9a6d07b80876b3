#pragma once
// The Android vibrator: the named patterns of VibrateTypes built from five
// durations and five strengths, played through the amplitude-capable waveform
// interface from API level 26 and the legacy timing-only one below. Static;
// initialised on first use; main thread only.
#include <cstdint>
#include <vector>

#include "haptics/vibrate_types.h"

class AndroidVibrator;

class VibrateAndroid final {
public:
    VibrateAndroid() = delete;

    // The durations (ms) and strengths the patterns are built from. The process
    // root holds them with the patterns: what the scripts set stays for the
    // device, across restarts.
    static int64_t& LightDuration();
    static int64_t& MediumDuration();
    static int64_t& HeavyDuration();
    static int64_t& RigidDuration();
    static int64_t& SoftDuration();
    static int32_t& LightAmplitude();
    static int32_t& MediumAmplitude();
    static int32_t& HeavyAmplitude();
    static int32_t& RigidAmplitude();
    static int32_t& SoftAmplitude();

    struct Pattern {
        std::vector<int64_t> timings;
        std::vector<int32_t> amplitudes;
    };
    // The waveform of a type (Selection's single segment is its one-shot); an
    // empty pattern for a value outside the enumeration.
    static const Pattern& GetPattern(VibrateTypes type);

    // Every duration lies above 0 (each plays alone in some pattern) and every strength
    // in 0..255, the light one (Selection's one-shot) in 1..255, or -1 (the device's
    // default strength), as the device's VibrationEffect demands: a value it would
    // refuse throws std::invalid_argument here, naming it, and nothing changes.
    static void SetVibrateParams(int64_t lightDuration, int64_t mediumDuration, int64_t heavyDuration,
                                 int64_t rigidDuration, int64_t softDuration, int32_t lightAmplitude,
                                 int32_t mediumAmplitude, int32_t heavyAmplitude, int32_t rigidAmplitude,
                                 int32_t softAmplitude);

    // From the operating-system text: the three characters after the first '-'
    // ("Android OS 13 / API-33" -> 33). Asked once and kept.
    static int32_t AndroidSDKVersion();
    static bool AndroidHasVibrator();
    static bool AndroidHasAmplitudeControl();
    static void AndroidCancelVibrations();
    // One buzz; the amplitude is lost below API level 26.
    static void AndroidVibrate(int64_t milliseconds, int32_t amplitude);
    // A waveform; below API level 26 only the timings, read as off/on segments.
    static void AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitudes,
                               int32_t repeat);
    // The pattern of a type: Selection as a one-shot, the others as waveforms.
    static void AndroidVibrate(VibrateTypes type);

    // The same checks for one value, named as scripts name it; throw std::invalid_argument.
    static void CheckDuration(const char* name, int64_t milliseconds);
    static void CheckAmplitude(const char* name, int32_t amplitude, int32_t lowest);

    static float Remap(float x, float a, float b, float c, float d) { return (x - a) / (b - a) * (d - c) + c; }

private:
    static void BuildPatterns();
    static AndroidVibrator& Vibrator();
    struct State;
    static State& Params();
};
