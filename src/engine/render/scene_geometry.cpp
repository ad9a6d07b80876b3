/*
 * Turns particles, lines, trails and sprites into coloured triangles in target pixels and sends
 * them to SDL in batches. Each drawing method projects its points through the view and appends to
 * the shared vertex and index lists, which hold triangles for one texture at a time. Use flushes
 * the lists when the texture changes, and the destructor flushes the rest, so the renderer must
 * outlive this object. Batches keep the order of the calls, which decides what covers what.
 */
#include "engine/render/scene_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_renderer.h"
#include "engine/fx/trail_renderer.h"
#include "engine/transform.h"

namespace engine::render {

namespace {
// Infinities and NaN become 0 before the clamp, since converting them to an integer has no useful
// result. Rounding is to the nearest step: 0.5 gives 128.
uint8_t Channel(float v) { return uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }
SDL_FPoint Point(const glm::vec2& p) { return {p.x, p.y}; }
}  // namespace

SDL_Color ToSdlColor(const glm::vec4& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

void SceneGeometry::Use(const Texture2D* texture) {
    // The gathered triangles belong to the old texture, so they must be sent before texture_
    // changes. Textures are compared by address.
    if (texture != texture_) Flush();
    texture_ = texture;
}

void SceneGeometry::Flush() {
    if (!indices_.empty()) {
        SDL_Texture* texture = texture_ ? textures_.Get(*texture_) : nullptr;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
    }
    // Clearing keeps the storage, so the next batch can reuse it.
    vertices_.clear();
    indices_.clear();
}

void SceneGeometry::Quad(const glm::vec2 (&c)[4], const glm::vec4& uv, SDL_Color color) {
    // Indices count from the start of the whole batch: with 8 vertices already gathered, this quad
    // uses 8, 9, 10 and 8, 10, 11. The two triangles share the diagonal from the first corner to
    // the third.
    const int base = int(vertices_.size());
    vertices_.push_back({Point(c[0]), color, {uv.x, uv.y}});
    vertices_.push_back({Point(c[1]), color, {uv.z, uv.y}});
    vertices_.push_back({Point(c[2]), color, {uv.z, uv.w}});
    vertices_.push_back({Point(c[3]), color, {uv.x, uv.w}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void SceneGeometry::Particles(const SceneView& view, const ParticleSystem& system, const Texture2D* texture) {
    const auto& particles = system.particles();
    if (particles.empty()) return;
    Use(texture);
    looks_.clear();
    order_.clear();
    for (const auto& particle : particles) {
        looks_.push_back(system.Evaluate(particle));
        // Every look is stored, even one out of depth range, and order_ refers to looks_ by index,
        // so sorting moves only small pairs.
        const float z = view.ToCamera(looks_.back().position).z;
        if (view.InDepthRange(z)) order_.emplace_back(z, looks_.size() - 1);
    }
    // Back to front, so nearer particles cover farther ones.
    std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
    for (const auto& [z, i] : order_) {
        const ParticleSystem::Look& look = looks_[i];
        const glm::vec3 p = view.Project(look.position);
        // Half the side in pixels at this depth: size 2 at 50 pixels per unit gives 50.
        const float half = 0.5f * look.size * view.PixelsPerUnit(z);
        // Written as a negation so that NaN is skipped too, along with zero and negative sizes.
        if (!(half > 0.0f)) continue;
        const glm::vec2 c[4] = {
            {p.x - half, p.y - half}, {p.x + half, p.y - half}, {p.x + half, p.y + half}, {p.x - half, p.y + half}};
        Quad(c, uv, ToSdlColor(look.color));
    }
}

void SceneGeometry::Line(const SceneView& view, const LineRenderer& line) {
    const auto& points = line.positions();
    if (points.size() < 2) return;
    const Transform* t = line.transform();
    // Ribbon reads its points from this shared list, so it must be refilled for each component
    // just before the call.
    linePixels_.clear();
    for (const glm::vec3& p : points)
        linePixels_.push_back(view.Project(line.useWorldSpace || !t ? p : t->TransformPoint(p)));
    const float m = line.widthMultiplier;
    Ribbon(view, {line.startWidth * m, line.endWidth * m, line.startColor, line.endColor, line.loop});
}

void SceneGeometry::Trail(const SceneView& view, const TrailRenderer& trail) {
    const Transform* t = trail.transform();
    if (!t) return;
    // From the object (the start) back to the oldest point.
    const glm::vec3 head = t->position();
    linePixels_.clear();
    linePixels_.push_back(view.Project(head));
    const auto& points = trail.points();
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        // Kept, the duplicate would leave the head without a direction, and Ribbon would fall back
        // to a horizontal one there.
        if (it == points.rbegin() && it->position == head) continue;  // laid this frame where the object is
        linePixels_.push_back(view.Project(it->position));
    }
    if (linePixels_.size() < 2) return;
    const float m = trail.widthMultiplier;
    Ribbon(view, {trail.startWidth * m, trail.endWidth * m, trail.startColor, trail.endColor, false});
}

void SceneGeometry::Ribbon(const SceneView& view, const RibbonLook& look) {
    const auto& px = linePixels_;
    const size_t n = px.size();
    if (n < 2) return;
    Use(nullptr);
    // A loop visits its first point again at the end: 4 points make 5 entries and 4 segments, the
    // last closing the shape. The count is at least 2, so the division by count - 1 below is
    // sound.
    const size_t count = look.loop ? n + 1 : n;
    auto at = [&](size_t i) -> const glm::vec3& { return px[i % n]; };
    auto& edges = lineSides_;  // left and right side of each point
    auto& colors = lineColors_;
    edges.resize(count);
    colors.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = at(i);
        // At the seam of a loop the neighbours wrap round, so the first and last entries get the
        // same direction and their sides meet. An open strip uses the end point itself as the
        // missing neighbour.
        const glm::vec3& before = i > 0 ? at(i - 1) : (look.loop ? at(n - 1) : p);
        const glm::vec3& after = i + 1 < count ? at(i + 1) : (look.loop ? at(1) : p);
        glm::vec2 d = glm::vec2(after) - glm::vec2(before);
        const float len = glm::length(d);
        // Coinciding neighbours have no direction; a fixed one avoids dividing by zero.
        d = len > 0 ? d / len : glm::vec2(1.0f, 0.0f);
        // Width and colour change by point number, not by distance: with 5 entries the third is at
        // 0.5 however far apart they lie.
        const float along = float(i) / float(count - 1);
        const float width = look.startWidth + (look.endWidth - look.startWidth) * along;
        const float half = 0.5f * width * view.PixelsPerUnit(p.z);
        // The direction turned a quarter and scaled to half the width: (1, 0) with half 5 gives
        // (0, 5), so the sides lie 5 pixels either way.
        const glm::vec2 normal(-d.y * half, d.x * half);
        edges[i] = {glm::vec2(p) + normal, glm::vec2(p) - normal};
        colors[i] = ToSdlColor(glm::mix(look.startColor, look.endColor, along));
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        // A segment goes if either end is out of depth range; it is not cut at the limit. The
        // other segments are still drawn.
        if (!view.InDepthRange(at(i).z) || !view.InDepthRange(at(i + 1).z)) continue;
        const int base = int(vertices_.size());
        vertices_.push_back({Point(edges[i].first), colors[i], {0, 0}});
        vertices_.push_back({Point(edges[i].second), colors[i], {0, 0}});
        vertices_.push_back({Point(edges[i + 1].second), colors[i + 1], {0, 0}});
        vertices_.push_back({Point(edges[i + 1].first), colors[i + 1], {0, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
}

void SceneGeometry::Sprite(const SceneView& view, const SpriteRenderer& sprite, const Texture2D* texture,
                           const glm::vec4& uv) {
    const Transform* t = sprite.transform();
    if (!t) return;
    Use(texture);
    const glm::vec2 h = sprite.size * 0.5f;
    // Local y points up, so the top corners have positive y; the order is the one Quad expects.
    const glm::vec3 local[4] = {{-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {-h.x, -h.y, 0}};
    glm::vec2 c[4];
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = view.Project(t->TransformPoint(local[i]));
        // One corner out of depth range drops the whole sprite, because its projected position
        // could not be used.
        if (!view.InDepthRange(p.z)) return;
        c[i] = glm::vec2(p);
    }
    // Flipping swaps the picture's edges and leaves the corners alone: u from 0 to 0.5 becomes 0.5
    // to 0.
    glm::vec4 flipped = uv;
    if (sprite.flipX) std::swap(flipped.x, flipped.z);
    if (sprite.flipY) std::swap(flipped.y, flipped.w);
    Quad(c, flipped, ToSdlColor(sprite.color));
}

}  // namespace engine::render
