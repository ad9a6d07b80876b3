#pragma once
// Bytes of a stored file to the asset its extension names: ".prefab" object
// template, ".asset" data asset, ".spriteatlas" sprite atlas, anything else a
// text asset. Main thread (data asset readers and object templates need it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset.h"

namespace engine::assets {

// The asset name: the last path element without its extension.
std::string AssetNameOf(const std::string& path);
// Null, with one error line naming `path`, when the content is malformed.
std::shared_ptr<Asset> DecodeAsset(const std::string& path, std::vector<uint8_t> bytes);

}  // namespace engine::assets
