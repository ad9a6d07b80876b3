/*
 * Sends each buzz request through two gates: EnabledOnAndroid, which needs both the switch and the
 * Android platform, then the remembered vibrator test, which chooses between VibrateAndroid and
 * the plain device vibration. The switch and the remembered answer share one Switch record held by
 * engine::Services. Cancelling ignores the switch, and setting the parameters ignores both gates.
 */
#include "haptics/vibrate_helper.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/application.h"
#include "engine/services.h"
#include "haptics/vibrate_android.h"
#include "platform/android_vibrator.h"
#include "platform/sdk_services.h"
#include "util/checked_cast.h"
#include "util/format.h"

namespace {

struct Switch {
    bool on = true;
    std::optional<bool> supported;  // asked once
};

Switch& State() { return engine::Services::Current().Get<Switch>(); }

std::optional<bool>& Supported() { return State().supported; }

bool OnAndroid() { return engine::Application::Platform() == engine::RuntimePlatform::Android; }

}  // namespace

bool VibrateHelper::isAndroidVibrateSupported() {
    // Tests whether an answer exists, not what it is, so a remembered false is not asked again.
    if (!Supported()) Supported() = VibrateAndroid::AndroidHasVibrator();
    return *Supported();
}

bool& VibrateHelper::_vibrate_on() { return State().on; }

bool VibrateHelper::EnabledOnAndroid() { return _vibrate_on() && OnAndroid(); }

void VibrateHelper::DeviceVibrate() { SdkServices::Vibrator().deviceVibrate(); }

void VibrateHelper::Vibrate() {
    if (!EnabledOnAndroid()) return;
    if (isAndroidVibrateSupported()) VibrateAndroid::AndroidVibrate(VibrateTypes::Selection);
    else DeviceVibrate();
}

void VibrateHelper::ContinuousVibrate(float seconds, float amplitude) {
    if (!EnabledOnAndroid()) return;
    if (!isAndroidVibrateSupported()) {
        DeviceVibrate();
        return;
    }
    // Both truncated toward zero; a value beyond the integer's range is refused
    // with its true value in the text rather than wrapped.
    const double milliseconds = std::trunc(seconds * 1000.0f);
    // The amplitude is not clamped: 0.5 maps to 127.5 and becomes 127, while 2 becomes 510, which
    // fits the integer and is left for AndroidVibrate to judge.
    const double strength = std::trunc(VibrateAndroid::Remap(amplitude, 0, 1, 0, 255));
    auto shown = [](double v) {
        const auto whole = util::NarrowTo<int64_t>(v);
        return whole ? std::to_string(*whole) : Format("{0}", v);
    };
    // Duration is checked before strength, so when both are out of range the error names the
    // duration.
    const auto duration = util::NarrowTo<int64_t>(milliseconds);
    if (!duration)
        throw std::invalid_argument(
            "VibrateHelper.ContinuousVibrate: duration out of range (milliseconds=" + shown(milliseconds) + ")");
    const auto level = util::NarrowTo<int32_t>(strength);
    if (!level)
        throw std::invalid_argument(
            "amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive (amplitude=" + shown(strength) +
            ")");
    VibrateAndroid::AndroidVibrate(*duration, *level);
}

void VibrateHelper::VibrateByType(VibrateTypes vibrateType) {
    if (!EnabledOnAndroid()) return;
    const int32_t value = static_cast<int32_t>(vibrateType);
    // An enum cast from a script's number can hold any value; -1 or 10, say, gets the plain
    // vibration.
    if (!isAndroidVibrateSupported() || value < 0 || value > 9) DeviceVibrate();
    else VibrateAndroid::AndroidVibrate(vibrateType);
}

void VibrateHelper::PlayIOSHapticPattern(const std::string&) {}

// Leaves the switch out: this tells what the device can do, even while vibration is turned off.
bool VibrateHelper::IsSupportedVibrate() { return OnAndroid() && isAndroidVibrateSupported(); }

void VibrateHelper::CancelVibrate() {
    // No switch test, so a buzz begun before the switch went off can still be stopped.
    if (OnAndroid()) VibrateAndroid::AndroidCancelVibrations();
}

void VibrateHelper::SetVibrateParams(int64_t lightDuration, int64_t mediumDuration, int64_t heavyDuration,
                                     int64_t rigidDuration, int64_t softDuration, int32_t lightAmplitude,
                                     int32_t mediumAmplitude, int32_t heavyAmplitude, int32_t rigidAmplitude,
                                     int32_t softAmplitude) {
    VibrateAndroid::SetVibrateParams(lightDuration, mediumDuration, heavyDuration, rigidDuration, softDuration,
                                     lightAmplitude, mediumAmplitude, heavyAmplitude, rigidAmplitude, softAmplitude);
}
