/*
 * Gives static access to one set of screen, quality and device values. The classes hold no run
 * state themselves: their accessors go through detail::Settings() to the SettingsState of the
 * current service root, so another root has its own values, starting from the defaults. Setters
 * take effect for the next read.
 */
#pragma once
// Engine settings the game applies (screen, quality) and facts about the device.
// Headless: the values are recorded, nothing else happens.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/services.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Compares the floats exactly, without a tolerance.
    bool operator==(const Rect&) const = default;
};

class SleepTimeout final {
public:
    static constexpr int32_t NeverSleep = -1;
    static constexpr int32_t SystemSetting = -2;
};

enum class ScreenOrientation : int32_t {
    Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5,
};

// What the device reports about itself; the host sets a profile, tests too.
struct DeviceProfile {
    std::string deviceModel = "Salvo Headless";
    std::string deviceName = "salvo";
    std::string processorType = "ARM64 FP ASIMD AES";
    int32_t processorCount = 8;
    int32_t systemMemorySize = 4096;  // MB
    std::string operatingSystem = "Android OS 13 / API-33";
    std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
};

namespace detail {
// What Screen, QualitySettings and SystemInfo hold during a run.
struct SettingsState {
    int32_t sleepTimeout = SleepTimeout::SystemSetting;
    int32_t width = 1920;
    int32_t height = 1080;
    float dpi = 320;
    // Has to match the default width and height above; SetResolution keeps them in step later.
    Rect safeArea{0, 0, 1920, 1080};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int32_t vSyncCount = 1;
    // An index into QualitySettings::names(), so 3 is "High".
    int32_t qualityLevel = 3;
    DeviceProfile profile;
};
// The reference belongs to the root in force at the call; fetch it anew instead of keeping it
// across a change of root.
inline SettingsState& Settings() { return Services::Current().Get<SettingsState>(); }
}  // namespace detail

class Screen final {
public:
    static int32_t sleepTimeout() { return detail::Settings().sleepTimeout; }
    static void SetSleepTimeout(int32_t value) { detail::Settings().sleepTimeout = value; }
    static int32_t width() { return detail::Settings().width; }
    static int32_t height() { return detail::Settings().height; }
    // Also resets the safe area, so call SetSafeArea afterwards. Dpi and orientation stay as they
    // were.
    static void SetResolution(int32_t width, int32_t height);
    static float dpi() { return detail::Settings().dpi; }
    static void SetDpi(float dpi) { detail::Settings().dpi = dpi; }
    // The part of the screen not covered by notches and rounded corners, in pixels.
    static Rect safeArea() { return detail::Settings().safeArea; }
    // Stored as given, without clipping to the screen size.
    static void SetSafeArea(Rect area) { detail::Settings().safeArea = area; }
    static ScreenOrientation orientation() { return detail::Settings().orientation; }
    static void SetOrientation(ScreenOrientation o) { detail::Settings().orientation = o; }
};

class QualitySettings final {
public:
    static int32_t vSyncCount() { return detail::Settings().vSyncCount; }
    static void SetVSyncCount(int32_t count) { detail::Settings().vSyncCount = count; }
    static int32_t GetQualityLevel() { return detail::Settings().qualityLevel; }
    // Out-of-range levels are clamped to the table.
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges = true);
    // The position in this table is the level number, so reordering it changes what stored levels
    // mean.
    static const std::vector<std::string>& names();
};

class SystemInfo final {
public:
    // The string accessors return references into the stored profile; copy a value that must
    // outlast the next SetDeviceProfile.
    static const std::string& deviceModel() { return profile().deviceModel; }
    static const std::string& deviceName() { return profile().deviceName; }
    static const std::string& processorType() { return profile().processorType; }
    static int32_t processorCount() { return profile().processorCount; }
    static int32_t systemMemorySize() { return profile().systemMemorySize; }
    static const std::string& operatingSystem() { return profile().operatingSystem; }
    static const std::string& deviceUniqueIdentifier() { return profile().deviceUniqueIdentifier; }
    static const DeviceProfile& profile() { return detail::Settings().profile; }
    // Replaces the whole profile. To change one field, copy profile(), edit the copy and pass it
    // back.
    static void SetDeviceProfile(DeviceProfile profile) { detail::Settings().profile = std::move(profile); }
};

}  // namespace engine
