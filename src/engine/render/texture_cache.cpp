/*
 * Keeps one SDL texture per engine texture across frames and uploads again only when the content
 * differs. Get compares a digest of the pixels, the size and the owner with what its slot
 * remembers. Slots hold only weak references, so the cache keeps no engine texture alive, and
 * Sweep frees the uploads whose owner is gone.
 */
#include "engine/render/texture_cache.h"

#include <cstring>
#include <vector>

#include <SDL.h>

namespace engine::render {

namespace {

uint64_t Digest(const std::vector<Color32>& pixels) {
    uint64_t h = 1469598103934665603ull;
    const auto* words = reinterpret_cast<const uint32_t*>(pixels.data());
    // Multiplying after each xor makes the order of the pixels count, not just their values.
    for (size_t i = 0; i < pixels.size(); ++i) h = (h ^ words[i]) * 1099511628211ull;
    return h;
}

bool Blank(const std::vector<Color32>& pixels) {
    for (const Color32& c : pixels)
        if (c.r | c.g | c.b | c.a) return false;
    return true;
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [key, slot] : slots_)
        if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
}

TextureCache::Entry TextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {};
    Slot& slot = slots_[texture.get()];
    const uint64_t digest = Digest(texture->Pixels());
    // The owner is compared as well as the key, because a new texture can be allocated at the
    // address of a freed one. A slot without an SDL texture never matches, so creation is tried
    // again on the next call.
    const bool same = slot.entry.texture && slot.owner.lock() == texture && slot.digest == digest &&
                      slot.width == texture->width() && slot.height == texture->height();
    if (same) return slot.entry;
    // An SDL texture's size is fixed, so a resize needs a new one, while changed pixels at the
    // same size reuse it.
    if (slot.entry.texture && (slot.width != texture->width() || slot.height != texture->height())) {
        SDL_DestroyTexture(slot.entry.texture);
        slot.entry.texture = nullptr;
    }
    const int w = texture->width(), h = texture->height();
    if (!slot.entry.texture) {
        slot.entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (slot.entry.texture) SDL_SetTextureBlendMode(slot.entry.texture, SDL_BLENDMODE_BLEND);
    }
    slot.owner = texture;
    slot.digest = digest;
    slot.width = w;
    slot.height = h;
    slot.entry.blank = Blank(texture->Pixels());
    if (slot.entry.texture) {
        std::vector<Color32> topDown(texture->Pixels().size());
        for (int y = 0; y < h; ++y)
            std::memcpy(&topDown[size_t(h - 1 - y) * size_t(w)], &texture->Pixels()[size_t(y) * size_t(w)],
                        size_t(w) * sizeof(Color32));
        SDL_UpdateTexture(slot.entry.texture, nullptr, topDown.data(), w * int(sizeof(Color32)));
    }
    return slot.entry;
}

void TextureCache::Sweep() {
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            // erase returns the next entry, so the loop advances itself only when nothing was
            // removed.
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
