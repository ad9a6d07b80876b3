/*
 * Sets and restores process-wide screen and quality values held in static members, so a change
 * reaches every later reader.
 */
#include "engine/settings.h"

#include <algorithm>

namespace engine {

void Screen::SetResolution(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    // A new resolution discards an earlier safe area, so SetSafeArea has to follow this call.
    safeArea_ = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Screen::Reset() {
    sleepTimeout_ = SleepTimeout::SystemSetting;
    width_ = 1920;
    height_ = 1080;
    dpi_ = 320;
    safeArea_ = Rect{0, 0, 1920, 1080};
    orientation_ = ScreenOrientation::LandscapeLeft;
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> table = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return table;
}

void QualitySettings::SetQualityLevel(int32_t index, bool /*applyExpensiveChanges*/) {
    // Six names give the range 0 to 5: 9 becomes 5, -1 becomes 0.
    level_ = std::clamp<int32_t>(index, 0, static_cast<int32_t>(names().size()) - 1);
}

void QualitySettings::Reset() {
    vSyncCount_ = 1;
    level_ = 3;
}

}  // namespace engine
