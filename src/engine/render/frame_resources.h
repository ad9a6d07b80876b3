#pragma once
// What drawing one frame needs beside the engine's objects: the renderer, its
// uploaded textures and text, and the names of missing pictures already logged
// (each is one log line per run, not one per frame).
#include <set>
#include <string>

#include "engine/render/text_painter.h"
#include "engine/render/texture_cache.h"

struct SDL_Renderer;

namespace engine::render {

struct FrameResources {
    explicit FrameResources(SDL_Renderer* r, std::string fontFile = TextPainter::kDefaultFont)
        : renderer(r), textures(r), text(r, std::move(fontFile)) {}

    SDL_Renderer* renderer;
    TextureCache textures;
    TextPainter text;
    std::set<std::string> missingLogged;
};

}  // namespace engine::render
