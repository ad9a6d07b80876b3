/*
 * Logs vibration requests without vibrating anything, under one SDK name. Both capability queries
 * answer true, so callers that ask can take their amplitude-controlled path on the desktop.
 */
#include <stdexcept>
#include <string>

#include "platform/android_vibrator.h"
#include "platform/sdk_event_log.h"

namespace {

constexpr const char* kSdk = "vibrator";

// Copies the values out of the caller's span, which does not own them, and takes 64-bit timings as
// well as 32-bit amplitudes.
template <class T>
SdkIntegers Integers(std::span<const T> values) {
    return SdkIntegers(values.begin(), values.end());
}

class DesktopVibrator final : public AndroidVibrator {
public:
    bool hasVibrator() override { return true; }
    bool hasAmplitudeControl() override { return true; }
    void vibrate(int64_t milliseconds) override {
        SdkEventLog::Append(kSdk, "vibrate", {{"milliseconds", milliseconds}});
    }
    void vibrate(std::span<const int64_t> timings, int32_t repeat) override {
        SdkEventLog::Append(kSdk, "vibrate", {{"timings", Integers(timings)}, {"repeat", int64_t{repeat}}});
    }
    // The check comes before the log entry, so a rejected call leaves no trace there: 0 and 256
    // throw, while -1, 1 and 255 are recorded.
    void vibrateOneShot(int64_t milliseconds, int32_t amplitude) override {
        // As android.os.VibrationEffect.createOneShot does.
        if (amplitude != -1 && (amplitude < 1 || amplitude > 255))
            throw std::invalid_argument("amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive (amplitude=" +
                                        std::to_string(amplitude) + ")");
        SdkEventLog::Append(kSdk, "createOneShot", {{"milliseconds", milliseconds}, {"amplitude", int64_t{amplitude}}});
    }
    void vibrateWaveform(std::span<const int64_t> timings, std::span<const int32_t> amplitudes, int32_t repeat) override {
        SdkEventLog::Append(kSdk, "createWaveform",
                            {{"timings", Integers(timings)}, {"amplitudes", Integers(amplitudes)}, {"repeat", int64_t{repeat}}});
    }
    void cancel() override { SdkEventLog::Append(kSdk, "cancel"); }
    // Logged under the engine's name for it, which keeps it apart from the vibrator service's own
    // calls.
    void deviceVibrate() override { SdkEventLog::Append(kSdk, "Handheld.Vibrate"); }
};

}  // namespace

std::unique_ptr<AndroidVibrator> MakeDesktopAndroidVibrator() { return std::make_unique<DesktopVibrator>(); }
