/*
 * Holds a fixed table of phone screens and makes the engine report one of them: Find turns a name
 * into a table entry, and Apply writes that entry to Screen and SystemInfo.
 */
#include "engine/device_screens.h"

#include "engine/settings.h"

namespace engine {

// The table is static and constant, so pointers returned by Find stay valid for the whole run.
const std::vector<DeviceScreen>& DeviceScreens::All() {
    // Cut-outs are the top safe-area insets the devices report in portrait.
    static const std::vector<DeviceScreen> devices = {
        {"reference", "Reference 750x1334", 750, 1334, 326, 0},
        {"iphone-8", "iPhone10,1", 750, 1334, 326, 0},
        {"pixel-2", "Google Pixel 2", 1080, 1920, 420, 0},
        {"galaxy-s10e", "samsung SM-G970F", 1080, 2280, 438, 80},
        {"redmi-note-8", "Xiaomi Redmi Note 8", 1080, 2340, 409, 84},
        {"pixel-7", "Google Pixel 7", 1080, 2400, 416, 118},
        {"galaxy-s21", "samsung SM-G991B", 1080, 2400, 421, 90},
        {"iphone-x", "iPhone10,3", 1125, 2436, 458, 132},
        {"iphone-14-pro", "iPhone15,2", 1179, 2556, 460, 177},
        {"galaxy-s20-ultra", "samsung SM-G988B", 1440, 3200, 511, 112},
    };
    return devices;
}

std::vector<std::string> DeviceScreens::Names() {
    std::vector<std::string> names;
    for (const auto& d : All()) names.push_back(d.name);
    return names;
}

const DeviceScreen* DeviceScreens::Find(const std::string& name) {
    for (const auto& d : All())
        if (d.name == name) return &d;
    return nullptr;
}

void DeviceScreens::Apply(const DeviceScreen& device) {
    Screen::SetResolution(device.width, device.height);
    Screen::SetDpi(device.dpi);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    // The height shrinks by the cut-out while the origin stays at 0: pixel-7 gets 2400 - 118 =
    // 2282 pixels.
    Screen::SetSafeArea({0, 0, static_cast<float>(device.width), static_cast<float>(device.height - device.notchHeight)});
    // Works on a copy of the current profile, so only the model changes.
    DeviceProfile profile = SystemInfo::profile();
    profile.deviceModel = device.model;
    SystemInfo::SetDeviceProfile(std::move(profile));
}

}  // namespace engine
