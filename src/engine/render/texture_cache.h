#pragma once
// The engine's textures as SDL textures of one renderer. A texture is uploaded
// when first drawn and again when its pixels change (a cheap digest of them is
// kept); textures no longer held by anyone are dropped at the end of a frame.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class TextureCache final {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        bool blank = true;  // every pixel transparent black: nothing was ever painted into it
    };
    // The SDL texture of `texture` (rows flipped: SDL's row 0 is the top); null
    // texture for an empty one.
    Entry Get(const std::shared_ptr<Texture2D>& texture);
    // Drops the uploads of textures that are gone.
    void Sweep();

private:
    struct Slot {
        std::weak_ptr<Texture2D> owner;
        Entry entry;
        uint64_t digest = 0;
        int width = 0, height = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<const Texture2D*, Slot> slots_;
};

}  // namespace engine::render
