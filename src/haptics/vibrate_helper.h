#pragma once
// The haptics facade scripts call: applies the on/off switch and the platform
// test, and falls back to the plain device vibration without a vibrator.
// Static; main thread only.
#include <cstdint>
#include <string>

#include "haptics/vibrate_types.h"

class VibrateHelper final {
public:
    VibrateHelper() = delete;

    // Asked once, on first use, from the vibrator.
    static bool isAndroidVibrateSupported();
    // The scripts' switch. The process root holds it: a restart keeps it.
    static bool& _vibrate_on();

    static void Vibrate();
    // seconds * 1000 ms at amplitude (0..1) * 255, both truncated toward zero.
    static void ContinuousVibrate(float seconds, float amplitude);
    static void VibrateByType(VibrateTypes vibrateType);
    static void PlayIOSHapticPattern(const std::string& path);
    static bool IsSupportedVibrate();
    static void CancelVibrate();
    static void SetVibrateEnabled(bool enable) { _vibrate_on() = enable; }
    static void SetVibrateParams(int64_t lightDuration, int64_t mediumDuration, int64_t heavyDuration,
                                 int64_t rigidDuration, int64_t softDuration, int32_t lightAmplitude,
                                 int32_t mediumAmplitude, int32_t heavyAmplitude, int32_t rigidAmplitude,
                                 int32_t softAmplitude);

private:
    static bool EnabledOnAndroid();
    static void DeviceVibrate();
};
