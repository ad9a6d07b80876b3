#pragma once
// What every drawn component shares: sorting and visibility. Headless, the
// values are kept for tools and tests; nothing is drawn.
#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {

class Renderer : public Component {
public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int32_t sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int32_t order) { sortingOrder_ = order; }
    // Enabled renderer on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }

protected:
    Renderer() = default;
    Renderer(const Renderer& other) = default;

private:
    std::string sortingLayerName_ = "Default";
    int32_t sortingOrder_ = 0;
};

}  // namespace engine
