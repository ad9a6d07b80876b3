#include <algorithm>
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

// As android.os.VibrationEffect.createWaveform validates its arguments.
void CheckWaveform(std::span<const int64_t> timings, std::span<const int32_t> amplitudes, int32_t repeat) {
    if (timings.size() != amplitudes.size())
        throw std::invalid_argument(
            "timing and amplitude arrays must be of equal length (timings.length=" + std::to_string(timings.size()) +
            ", amplitudes.length=" + std::to_string(amplitudes.size()) + ")");
    if (std::none_of(timings.begin(), timings.end(), [](int64_t t) { return t != 0; }))
        throw std::invalid_argument("at least one timing must be non-zero");
    for (int64_t t : timings)
        if (t < 0) throw std::invalid_argument("timings must all be >= 0 (timing=" + std::to_string(t) + ")");
    for (int32_t a : amplitudes)
        if (a < -1 || a > 255)
            throw std::invalid_argument(
                "amplitudes must all be DEFAULT_AMPLITUDE or between 0 and 255 (amplitude=" + std::to_string(a) + ")");
    if (repeat < -1 || repeat >= static_cast<int64_t>(timings.size()))
        throw std::invalid_argument("repeat index must be within the bounds of the timings array (timings.length=" +
                                    std::to_string(timings.size()) + ", index=" + std::to_string(repeat) + ")");
}

class DesktopVibrator final : public AndroidVibrator {
public:
    bool hasVibrator() override { return true; }
    bool hasAmplitudeControl() override { return true; }
    void vibrate(int64_t milliseconds) override {
        SdkEventLog::Append(kSdk, "vibrate", {{"milliseconds", milliseconds}});
    }
    void vibrate(std::span<const int64_t> timings, int32_t repeat) override {
        if (repeat < -1 || repeat >= static_cast<int64_t>(timings.size()))
            throw std::out_of_range("repeat index " + std::to_string(repeat) + " outside the pattern of " +
                                    std::to_string(timings.size()));
        SdkEventLog::Append(kSdk, "vibrate", {{"timings", Integers(timings)}, {"repeat", int64_t{repeat}}});
    }
    void vibrateOneShot(int64_t milliseconds, int32_t amplitude) override {
        // As android.os.VibrationEffect.createOneShot does.
        if (milliseconds <= 0)
            throw std::invalid_argument("duration must be positive (duration=" + std::to_string(milliseconds) + ")");
        if (amplitude != -1 && (amplitude < 1 || amplitude > 255))
            throw std::invalid_argument("amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive (amplitude=" +
                                        std::to_string(amplitude) + ")");
        SdkEventLog::Append(kSdk, "createOneShot", {{"milliseconds", milliseconds}, {"amplitude", int64_t{amplitude}}});
    }
    void vibrateWaveform(std::span<const int64_t> timings, std::span<const int32_t> amplitudes, int32_t repeat) override {
        CheckWaveform(timings, amplitudes, repeat);
        SdkEventLog::Append(kSdk, "createWaveform",
                            {{"timings", Integers(timings)}, {"amplitudes", Integers(amplitudes)}, {"repeat", int64_t{repeat}}});
    }
    void cancel() override { SdkEventLog::Append(kSdk, "cancel"); }
    void deviceVibrate() override { SdkEventLog::Append(kSdk, "Handheld.Vibrate"); }
};

}  // namespace

std::unique_ptr<AndroidVibrator> MakeDesktopAndroidVibrator() { return std::make_unique<DesktopVibrator>(); }
