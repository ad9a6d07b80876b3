/*
 * Keeps the layer name table and turns names into layer indices and bit masks. Lookups and renames
 * share one table held by the current Services, so a rename affects later lookups there.
 */
#include "engine/physics/layer_mask.h"

#include <array>

#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {
// Slots not listed, such as 3, stay empty, meaning unnamed.
std::array<std::string, LayerMask::kLayerCount> DefaultNames() {
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}
struct LayerNames {
    std::array<std::string, LayerMask::kLayerCount> names = DefaultNames();
};
std::array<std::string, LayerMask::kLayerCount>& Names() { return Services::Current().Get<LayerNames>().names; }
}  // namespace

int32_t LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match one of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    // If two layers share a name, the lowest index wins.
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int32_t layer) {
    return layer >= 0 && layer < kLayerCount ? Names()[size_t(layer)] : std::string();
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // With the default names, "Default" and "Water" give 1 | 16 = 17.
    for (auto name : names)
        if (int32_t layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return int32_t(mask);
}

bool LayerMask::SetLayerName(int32_t layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error("[LayerMask] Layer " + std::to_string(layer) + " is out of range 0..31");
        return false;
    }
    Names()[size_t(layer)] = std::move(name);
    return true;
}

}  // namespace engine
