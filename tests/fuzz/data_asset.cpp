// Data assets and sprite atlases from bundles.
#include "engine/data_asset.h"
#include "engine/sprite_atlas.h"
#include "fuzz_support.h"

// Feeds the same text to the data asset reader and the sprite atlas parser, ignoring results: only
// a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    (void)engine::DataAssetRegistry::Read(text, "fuzz", "fuzz.asset");
    (void)engine::SpriteAtlas::Parse(text, "fuzz", "fuzz.spriteatlas");
    return 0;
}
