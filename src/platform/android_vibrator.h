#pragma once
// The Android vibrator service (android.os.Vibrator and VibrationEffect) as the
// haptics use it, plus the engine's plain device vibration. Main thread only.
#include <cstdint>
#include <memory>
#include <span>

class AndroidVibrator {
public:
    virtual ~AndroidVibrator() = default;
    virtual bool hasVibrator() = 0;
    virtual bool hasAmplitudeControl() = 0;
    // Legacy vibrate(long): one buzz.
    virtual void vibrate(int64_t milliseconds) = 0;
    // Legacy vibrate(long[], int): alternating off/on segments, starting with off.
    virtual void vibrate(std::span<const int64_t> timings, int32_t repeat) = 0;
    // vibrate(VibrationEffect.createOneShot(milliseconds, amplitude)). The platform
    // rejects an amplitude outside 1..255 (other than -1, the default strength)
    // by throwing std::invalid_argument.
    virtual void vibrateOneShot(int64_t milliseconds, int32_t amplitude) = 0;
    // vibrate(VibrationEffect.createWaveform(timings, amplitudes, repeat)).
    virtual void vibrateWaveform(std::span<const int64_t> timings, std::span<const int32_t> amplitudes,
                                 int32_t repeat) = 0;
    virtual void cancel() = 0;
    // The engine's plain device vibration (Handheld.Vibrate).
    virtual void deviceVibrate() = 0;
};

// Records every call in the SDK event log (sdk "vibrator") and answers
// has-vibrator and amplitude control with true.
std::unique_ptr<AndroidVibrator> MakeDesktopAndroidVibrator();
