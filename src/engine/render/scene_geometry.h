#pragma once
// Triangles for SDL_RenderGeometry: the scene's drawn components as quads and
// ribbons in target pixels, gathered while they share a texture and sent to the
// renderer in one call when the texture changes or the pass ends.
#include <utility>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/render/scene_textures.h"
#include "engine/render/scene_view.h"

#include "engine/fx/particle_system.h"

namespace engine {
class LineRenderer;
class SpriteRenderer;
class TrailRenderer;
}  // namespace engine

namespace engine::render {

class SceneGeometry {
public:
    SceneGeometry(SDL_Renderer* renderer, SceneTextures& textures) : renderer_(renderer), textures_(textures) {}
    SceneGeometry(const SceneGeometry&) = delete;
    SceneGeometry& operator=(const SceneGeometry&) = delete;
    ~SceneGeometry() { Flush(); }

    void Particles(const SceneView& view, const ParticleSystem& system, const Texture2D* texture);
    void Line(const SceneView& view, const LineRenderer& line);
    void Trail(const SceneView& view, const TrailRenderer& trail);
    // `texture` and `uv` (0..1, v from the top) of the picture to show.
    void Sprite(const SceneView& view, const SpriteRenderer& sprite, const Texture2D* texture, const glm::vec4& uv);
    // Sends what was gathered.
    void Flush();

private:
    struct RibbonLook {
        float startWidth, endWidth;  // world units
        glm::vec4 startColor, endColor;
        bool loop;
    };
    // A strip through the world points in linePixels_ (as projected), start to end.
    void Ribbon(const SceneView& view, const RibbonLook& look);
    void Use(const Texture2D* texture);
    // Corners top-left, top-right, bottom-right, bottom-left; uv as (u0, v0, u1, v1).
    void Quad(const glm::vec2 (&corners)[4], const glm::vec4& uv, SDL_Color color);

    SDL_Renderer* renderer_;
    SceneTextures& textures_;
    const Texture2D* texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // Reused from one component to the next: particles' looks and their back-to-front
    // order; a line's points in pixels, its sides and colours.
    std::vector<ParticleSystem::Look> looks_;
    std::vector<std::pair<float, size_t>> order_;
    std::vector<glm::vec3> linePixels_;
    std::vector<std::pair<glm::vec2, glm::vec2>> lineSides_;
    std::vector<SDL_Color> lineColors_;
};

SDL_Color ToSdlColor(const glm::vec4& rgba);

}  // namespace engine::render
