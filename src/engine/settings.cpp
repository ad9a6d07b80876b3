/*
 * Applies the settings whose change involves more than storing one value.
 */
#include "engine/settings.h"

#include <algorithm>

#include "engine/services.h"

namespace engine {

void Screen::SetResolution(int32_t width, int32_t height) {
    auto& s = detail::Settings();
    s.width = width;
    s.height = height;
    // Any safe area set earlier is replaced by the full screen.
    s.safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> table = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return table;
}

// With six names, level 9 is stored as 5 and level -2 as 0.
void QualitySettings::SetQualityLevel(int32_t index, bool /*applyExpensiveChanges*/) {
    detail::Settings().qualityLevel = std::clamp<int32_t>(index, 0, static_cast<int32_t>(names().size()) - 1);
}

}  // namespace engine
