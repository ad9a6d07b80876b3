#pragma once
// The engine's textures as SDL textures for one pass over the scene: each is
// uploaded once per pass (its pixels may change between frames) and freed with
// the pass. Rows are turned over: engine textures keep the bottom row first.
#include <cstddef>
#include <map>
#include <vector>

#include "engine/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class SceneTextures {
public:
    explicit SceneTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    SceneTextures(const SceneTextures&) = delete;
    SceneTextures& operator=(const SceneTextures&) = delete;
    ~SceneTextures();

    // Null for an empty texture or when SDL refuses it.
    SDL_Texture* Get(const Texture2D& texture);
    // The picture drawn where one is missing: magenta and black squares.
    static const Texture2D& Placeholder();

private:
    SDL_Renderer* renderer_;
    std::map<const Texture2D*, SDL_Texture*> uploaded_;
};

// The renderer's current target as an engine texture's pixels (bottom row first).
bool ReadTarget(SDL_Renderer* renderer, Texture2D& into);

}  // namespace engine::render
