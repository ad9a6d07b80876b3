/*
 * Draws the loaded battle maps and the routes of path movers as wireframe lines. Maps arrive
 * through NoteLoadedMap, which lists them weakly in the LoadedMaps service; DrawMaps prunes that
 * list and walks each map down to its points and paths. Movers are not listed: DrawMovers searches
 * the scene roots on every call. Neither draws until RegisterMapGizmos has handed it over as a
 * gizmo source.
 */
#include "map/map_gizmos.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "engine/game_object.h"
#include "engine/render/gizmos.h"
#include "engine/services.h"
#include "engine/transform.h"
#include "map/fixed_move_controller.h"
#include "map/map_data.h"
#include "map/map_data_bezier.h"

namespace map {

namespace {

// The entries are typed as the base object and DrawMaps casts them back without a check, so
// nothing but a MapData may be added.
struct LoadedMaps {
    std::vector<std::weak_ptr<const engine::Object>> maps;
};

constexpr glm::vec4 kRoom{0.2f, 0.9f, 1.0f, 1.0f};
constexpr glm::vec4 kGate{1.0f, 0.3f, 1.0f, 1.0f};
constexpr glm::vec4 kSpawn{1.0f, 0.25f, 0.2f, 1.0f};
constexpr glm::vec4 kCover{1.0f, 0.6f, 0.1f, 1.0f};
constexpr glm::vec4 kPath{1.0f, 0.95f, 0.2f, 1.0f};
constexpr glm::vec4 kBehind{0.5f, 0.5f, 0.5f, 1.0f};
constexpr glm::vec4 kAhead{1.0f, 1.0f, 1.0f, 1.0f};

// The segment from one path point to the next: its Bezier curve where it has
// control points (up to two), else straight.
std::vector<glm::vec3> Segment(const MapPathPoint& from, const MapPathPoint& to) {
    std::vector<glm::vec3> control{from.sp};
    control.insert(control.end(), from.ctrlPs.begin(), from.ctrlPs.end());
    control.push_back(to.sp);
    // With three or more control points the points come back unevaluated, and the polyline runs
    // straight from one to the next.
    if (control.size() > 4) return control;
    // Both ends are sampled, so 16 steps give 17 points (i = 8 is t = 0.5) and neighbouring
    // segments meet at their shared path point.
    constexpr int kSteps = 16;
    std::vector<glm::vec3> curve;
    for (int i = 0; i <= kSteps; ++i)
        curve.push_back(
            std::get<0>(MapDataBezier::BezierOrder(std::span<const glm::vec3>(control), float(i) / kSteps)));
    return curve;
}

void DrawPath(engine::render::GizmoCanvas& canvas, const MapPath& path, int32_t behindUntil, const glm::vec4& behind,
              const glm::vec4& ahead) {
    // Segment i joins points i and i + 1. Writing the test as i + 1 < size() keeps an empty path
    // from wrapping below zero.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // A null point drops the segments on both sides of it; the rest of the path is still
        // drawn.
        if (!path[i] || !path[i + 1]) continue;
        canvas.SetColor(int32_t(i) < behindUntil ? behind : ahead);
        canvas.Polyline(Segment(*path[i], *path[i + 1]));
    }
}

void DrawPoint(engine::render::GizmoCanvas& canvas, const MapPoint& point, const glm::vec4& color, float radius) {
    canvas.SetColor(color);
    canvas.WireSphere(point.pos, radius);
    // Either the index or the resolved cover is enough, so a point that has not been through Init
    // still shows its cover.
    if (point.blindage < 0 && !point._blindage) return;
    // A cover as a box of its kind's height beside the point.
    const float height = point.cover == MapPointCoverType::Stand   ? 1.6f
                         : point.cover == MapPointCoverType::Crawl ? 0.4f
                                                                   : 0.9f;
    canvas.SetColor(kCover);
    // Raised by half its height so that the box stands on the point: a standing cover of 1.6 is
    // centred 0.8 above it.
    canvas.WireBox(point.pos + glm::vec3(0.0f, height * 0.5f, 0.0f), {1.2f, height, 0.3f},
                   glm::angleAxis(glm::radians(point.rotation), glm::vec3(0, 1, 0)));
}

void DrawMap(engine::render::GizmoCanvas& canvas, const MapData& map) {
    for (const auto& room : map.rooms) {
        if (!room) continue;
        if (room->point) DrawPoint(canvas, *room->point, kRoom, 0.4f);
        if (room->gate) DrawPoint(canvas, *room->gate, kGate, 0.3f);
        for (const auto& path : room->paths)
            if (path) DrawPath(canvas, path->path, 0, kPath, kPath);
    }
    for (const auto& spawn : map.spawns)
        if (spawn)
            for (const auto& point : spawn->points)
                if (point) DrawPoint(canvas, *point, kSpawn, 0.25f);
}

void DrawMaps(engine::render::GizmoCanvas& canvas) {
    auto& maps = engine::Services::Current().Get<LoadedMaps>().maps;
    std::erase_if(maps, [](const auto& m) { return m.expired(); });
    // The locked pointer keeps the map alive while it is drawn.
    for (const auto& weak : maps)
        if (auto map = std::static_pointer_cast<const MapData>(weak.lock())) DrawMap(canvas, *map);
}

void DrawMovers(engine::render::GizmoCanvas& canvas) {
    for (engine::GameObject* root : engine::render::SceneRoots())
        for (const FixedMoveController* mover : root->GetComponentsInChildren<FixedMoveController>()) {
            const MapPath& line = mover->line();
            if (line.empty() || !mover->started()) continue;
            // Segments before the one being travelled are behind the mover.
            DrawPath(canvas, line, mover->destIndex() - 1, kBehind, kAhead);
            // With a destIndex of 3, segments 0 and 1 are dim, segment 2 onward is bright, and
            // this line joins the mover to point 3.
            const int32_t next = mover->destIndex();
            if (next >= 0 && size_t(next) < line.size() && line[size_t(next)]) {
                canvas.SetColor(kAhead);
                canvas.Line(mover->transform()->position(), line[size_t(next)]->sp);
            }
        }
}

}  // namespace

void NoteLoadedMap(const MapData& map) {
    // Gives an empty pointer for an unshared map, where shared_from_this would throw.
    auto weak = map.weak_from_this();
    if (weak.expired()) return;  // a map on the stack, not shared: nothing to keep
    auto& maps = engine::Services::Current().Get<LoadedMaps>().maps;
    // Dropping an earlier entry for the same map keeps a map noted twice from being drawn twice.
    std::erase_if(maps, [&](const auto& m) { return m.expired() || m.lock().get() == weak.lock().get(); });
    maps.push_back(weak);
}

void RegisterMapGizmos() {
    engine::render::AddGizmoSource("battle map", DrawMaps);
    engine::render::AddGizmoSource("path movers", DrawMovers);
}

}  // namespace map
