/*
 * Ages and extends a trail once per LateUpdate, and registers the reader that fills its settings
 * from scene JSON. Expiry runs before the emitting test, so a trail that stopped emitting still
 * fades out.
 */
#include "engine/fx/trail_renderer.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

namespace {
// A runaway trail (a tiny minimum distance on a fast object) keeps no more than this.
constexpr size_t kMaxPoints = 4096;
}  // namespace

void TrailRenderer::LateUpdate() {
    const float now = Time::time();
    // Points are stored oldest first, so everything before the first one young enough has expired.
    // With `time` 0.5 at game time 2.0, a point laid at 1.5 goes and one laid at 1.6 stays.
    const auto old = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time < time; });
    points_.erase(points_.begin(), old);
    if (!emitting || !transform()) return;
    const glm::vec3 here = transform()->position();
    // Measured from the last laid point, not the last frame, so slow movement adds up: steps of
    // 0.04 against 0.1 lay a point on the third.
    if (!points_.empty() && glm::distance(points_.back().position, here) < minVertexDistance) return;
    if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
    points_.push_back({here, now});
}

void RegisterTrailRenderer() {
    ComponentRegistry::Register<TrailRenderer>(
        "TrailRenderer", [](TrailRenderer& t, const rapidjson::Value& f, SceneReadContext&) {
            t.time = json::Float(f, "time", t.time);
            t.startWidth = json::Float(f, "startWidth", t.startWidth);
            t.endWidth = json::Float(f, "endWidth", t.endWidth);
            t.widthMultiplier = json::Float(f, "widthMultiplier", t.widthMultiplier);
            t.startColor = json::Vec4(f, "startColor", t.startColor);
            t.endColor = json::Vec4(f, "endColor", t.endColor);
            t.minVertexDistance = std::max(json::Float(f, "minVertexDistance", t.minVertexDistance), 0.0f);
            t.emitting = json::Bool(f, "emitting", t.emitting);
            t.SetSortingLayerName(json::String(f, "sortingLayerName", t.sortingLayerName()));
            t.SetSortingOrder(json::Int(f, "sortingOrder", t.sortingOrder()));
        });
}

}  // namespace engine
