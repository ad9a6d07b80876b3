#pragma once
// Screens of common phones, to run the headless engine as that device would:
// resolution, density and the cut-out at the top (status-bar notch or punch
// hole, in pixels, portrait). Applying one sets Screen (size, dpi, portrait
// orientation, the safe area below the cut-out) and the device model.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DeviceScreen {
    std::string name;   // what `--device` takes: "pixel-7"
    std::string model;  // SystemInfo::deviceModel
    int32_t width = 0;  // pixels, portrait
    int32_t height = 0;
    float dpi = 0;
    int32_t notchHeight = 0;  // pixels cut off at the top
};

class DeviceScreens final {
public:
    static const std::vector<DeviceScreen>& All();
    static std::vector<std::string> Names();
    // Null for an unknown name.
    static const DeviceScreen* Find(const std::string& name);
    static void Apply(const DeviceScreen& device);
};

}  // namespace engine
