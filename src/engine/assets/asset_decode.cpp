/*
 * Picks a decoder by the file's extension and hands it the bytes with a name derived from the
 * path. Text formats receive the bytes as a string, audio receives them as they are, and the full
 * path goes along only to the decoders that take it.
 */
#include "engine/assets/asset_decode.h"

#include <algorithm>
#include <cctype>

#include "engine/audio/audio_clip.h"
#include "engine/data_asset.h"
#include "engine/prefab.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"

namespace engine::assets {

namespace {
std::string FileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Keeps the dot and lowers the case, so "ui/Main.PREFAB" gives ".prefab". Only the last dot
// counts: "town.scene.json" gives ".json" and so decodes as a text asset.
std::string LowerExtension(const std::string& path) {
    auto file = FileName(path);
    auto dot = file.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}
}  // namespace

std::string AssetNameOf(const std::string& path) {
    auto file = FileName(path);
    auto dot = file.find_last_of('.');
    // A leading dot is no extension: ".config" keeps its whole name instead of becoming empty.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::shared_ptr<Asset> DecodeAsset(const std::string& path, std::vector<uint8_t> bytes) {
    const std::string name = AssetNameOf(path);
    const std::string ext = LowerExtension(path);
    if (ext == ".prefab") return Prefab::Parse(std::string(bytes.begin(), bytes.end()), name, path);
    if (ext == ".asset") return DataAssetRegistry::Read(std::string(bytes.begin(), bytes.end()), name, path);
    if (ext == ".spriteatlas") return SpriteAtlas::Parse(std::string(bytes.begin(), bytes.end()), name, path);
    if (ext == ".wav" || ext == ".ogg") return AudioClip::LoadFromMemory(bytes, name);
    return std::make_shared<TextAsset>(name, std::move(bytes));
}

}  // namespace engine::assets
