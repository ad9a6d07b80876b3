#pragma once
// Holds every loaded asset until nothing else does; then UnloadUnused lets it go.
// Main thread only.
#include <cstdint>
#include <memory>

#include "engine/object.h"

namespace engine::assets {

class AssetStore final {
public:
    static void Keep(const std::shared_ptr<Object>& asset);
    static void Forget(const Object* asset);
    static int32_t FreeUnused();
    static int32_t Count();
};

}  // namespace engine::assets
