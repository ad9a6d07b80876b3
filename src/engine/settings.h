/*
 * Keeps screen, quality and device values in static members behind plain accessors, with no
 * locking. Code reads them through the getters, and a setter takes effect for the next read.
 * Screen, QualitySettings and SystemInfo each have a Reset that puts back the values they start
 * with, so one run's settings need not carry over into the next.
 */
#pragma once
// Engine settings the game applies (screen, quality) and facts about the device.
// Headless: the values are recorded, nothing else happens.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

class SleepTimeout final {
public:
    // Both are negative and share the int32_t of Screen::sleepTimeout, which stores whatever
    // number it is given.
    static constexpr int32_t NeverSleep = -1;
    static constexpr int32_t SystemSetting = -2;
};

enum class ScreenOrientation : int32_t {
    Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5,
};

class Screen final {
public:
    static int32_t sleepTimeout() { return sleepTimeout_; }
    static void SetSleepTimeout(int32_t value) { sleepTimeout_ = value; }
    static int32_t width() { return width_; }
    static int32_t height() { return height_; }
    static void SetResolution(int32_t width, int32_t height);
    static float dpi() { return dpi_; }
    static void SetDpi(float dpi) { dpi_ = dpi; }
    // The part of the screen not covered by notches and rounded corners, in pixels.
    static Rect safeArea() { return safeArea_; }
    // Stored as given, without a check against width and height; the next SetResolution overwrites
    // it.
    static void SetSafeArea(Rect area) { safeArea_ = area; }
    static ScreenOrientation orientation() { return orientation_; }
    static void SetOrientation(ScreenOrientation o) { orientation_ = o; }
    static void Reset();

private:
    // Screen::Reset repeats these starting values; change both together, or a reset differs from a
    // fresh start.
    static inline int32_t sleepTimeout_ = SleepTimeout::SystemSetting;
    static inline int32_t width_ = 1920;
    static inline int32_t height_ = 1080;
    static inline float dpi_ = 320;
    static inline Rect safeArea_{0, 0, 1920, 1080};
    static inline ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
};

class QualitySettings final {
public:
    static int32_t vSyncCount() { return vSyncCount_; }
    // Stored unclamped, unlike the quality level.
    static void SetVSyncCount(int32_t count) { vSyncCount_ = count; }
    static int32_t GetQualityLevel() { return level_; }
    // Out-of-range levels are clamped to the table.
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges = true);
    static const std::vector<std::string>& names();
    static void Reset();

private:
    static inline int32_t vSyncCount_ = 1;
    // Index into names(), so 3 is "High"; Reset repeats the number.
    static inline int32_t level_ = 3;
};

// What the device reports about itself; the host sets a profile, tests too.
struct DeviceProfile {
    // SystemInfo::Reset restores these defaults too, as it assigns a newly built DeviceProfile.
    std::string deviceModel = "Salvo Headless";
    std::string deviceName = "salvo";
    std::string processorType = "ARM64 FP ASIMD AES";
    int32_t processorCount = 8;
    int32_t systemMemorySize = 4096;  // MB
    std::string operatingSystem = "Android OS 13 / API-33";
    std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
};

class SystemInfo final {
public:
    // The string getters return references into profile_: one held across SetDeviceProfile or
    // Reset shows the new text, so copy the string to keep the old.
    static const std::string& deviceModel() { return profile_.deviceModel; }
    static const std::string& deviceName() { return profile_.deviceName; }
    static const std::string& processorType() { return profile_.processorType; }
    static int32_t processorCount() { return profile_.processorCount; }
    static int32_t systemMemorySize() { return profile_.systemMemorySize; }
    static const std::string& operatingSystem() { return profile_.operatingSystem; }
    static const std::string& deviceUniqueIdentifier() { return profile_.deviceUniqueIdentifier; }
    static const DeviceProfile& profile() { return profile_; }
    static void SetDeviceProfile(DeviceProfile profile) { profile_ = std::move(profile); }
    static void Reset() { profile_ = DeviceProfile{}; }

private:
    static inline DeviceProfile profile_;
};

}  // namespace engine
