#pragma once
// The 32 physics layers of scene objects (GameObject::layer) and masks of them.
// Layer names are engine settings; the defaults are "Default" (0),
// "TransparentFX" (1), "Ignore Raycast" (2), "Water" (4) and "UI" (5).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask final {
public:
    static constexpr int32_t kLayerCount = 32;

    // -1 for an unknown name.
    static int32_t NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int32_t layer);
    // The mask of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    // Names (or renames) a layer; false with one error line when out of range.
    static bool SetLayerName(int32_t layer, std::string name);
};

}  // namespace engine
