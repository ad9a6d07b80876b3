// The content checks of a map that need a walk over every record: the paths
// the mover must follow, the enumerations, and numbers that must be finite
// (a file refuses them, a script may still set them).
#include <algorithm>
#include <cmath>
#include <string>

#include "map/map_data.h"
#include "util/log.h"

namespace {

// One overload for each type that ValueCheck::Number is given; a vector or rotation is finite only
// when all its components are.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const glm::quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

// "at.key[i]", or "key[i]" at the top.
std::string Index(const std::string& at, const char* key, size_t i) {
    // Nested calls build the full name of a field: "rooms[2]" with key "paths" and index 0 gives
    // "rooms[2].paths[0]".
    return (at.empty() ? std::string() : at + ".") + key + "[" + std::to_string(i) + "]";
}

// Counts and reports the values of one map, each line naming the field.
class ValueCheck {
public:
    ValueCheck(const std::string& sceneName, const std::string& scenePath)
        : sceneName_(sceneName), scenePath_(scenePath) {}

    // A vector with several bad components is still one problem, since the line names the field
    // and not the component.
    template <class V>
    void Number(const std::string& field, const V& v) {
        if (Finite(v)) return;
        util::LogError("MapData value is not finite, field:{0}, scene_name:{1}, scene_path:{2}", field, sceneName_,
                       scenePath_);
        ++problems;
    }
    void Numbers(const std::string& at, const char* key, const std::vector<glm::vec3>& list) {
        for (size_t i = 0; i < list.size(); ++i) Number(Index(at, key, i), list[i]);
    }
    // `last` is itself a valid value. The test assumes that the enumeration runs from 0 without
    // gaps, so an enumerator added after the one passed as `last` is reported until the caller
    // passes the new one.
    template <class E>
    void Enum(const std::string& field, E value, int32_t last) {
        // The file reader casts any 32-bit integer to the enumeration, so values outside it,
        // negative ones included, do arrive here.
        const int32_t v = int32_t(value);
        if (v >= 0 && v <= last) return;
        util::LogError("MapData value out of range, field:{0}, value:{1}, range:0..{2}, scene_name:{3}, scene_path:{4}",
                       field, v, last, sceneName_, scenePath_);
        ++problems;
    }
    void Point(const std::string& at, const MapPoint* p) {
        // A null point is not a problem: a room's point or gate may be missing.
        if (!p) return;
        Enum(at + ".type", p->type, int32_t(MapPointType::Gate));
        Enum(at + ".showType", p->showType, int32_t(MapPointShowType::Tong));
        Enum(at + ".cover", p->cover, int32_t(MapPointCoverType::Crawl));
        Number(at + ".pos", p->pos);
        Number(at + ".cameraSet.cameraPos", p->cameraSet.cameraPos);
        Number(at + ".cameraSet.cameraRot", p->cameraSet.cameraRot);
        Number(at + ".rotation", p->rotation);
    }

    int32_t problems = 0;

private:
    // References, not copies: the strings passed to the constructor have to outlive the check.
    // CheckValues passes members of the map and keeps the check as a local.
    const std::string& sceneName_;
    const std::string& scenePath_;
};

}  // namespace

// The mover follows a path from its first point, segment by segment: each
// segment bends through at most two control points and has a length, and the
// lengths add up to the path's total.
int32_t MapData::CheckPathShapes() const {
    int32_t problems = 0;
    auto report = [&](const std::string& what, int32_t room, int32_t to, const std::string& detail) {
        util::LogError("MapData path {0}, room_id:{1}, to:{2}, {3}, scene_name:{4}, scene_path:{5}", what, room, to,
                       detail, sceneName, scenePath);
        ++problems;
    };
    for (const auto& room : rooms) {
        if (!room) continue;
        for (const auto& path : room->paths) {
            if (!path) continue;
            // Without a first point there is nowhere to start from, so the other checks of this
            // path are skipped.
            if (path->path.empty() || !path->path.front()) {
                report("has no start point", room->id, path->id, "points:" + std::to_string(path->path.size()));
                continue;
            }
            // `whole` turns false once a length is missing or not finite. The sum is then
            // incomplete, and comparing it with totalDist would add a second, misleading error.
            double sum = 0;
            bool whole = true;
            for (size_t i = 0; i < path->path.size(); ++i) {
                const MapPathPoint* p = path->path[i].get();
                if (!p) {
                    report("has an empty point", room->id, path->id, "point:" + std::to_string(i));
                    whole = false;
                    continue;
                }
                if (!Finite(p->dist)) {  // reported with the values
                    whole = false;
                    continue;
                }
                // Added before the last point is let go, so a length stored on the last point
                // counts too: lengths 3, 4 and 0 need a totalDist of 7, lengths 3, 4 and 2 need 9.
                sum += p->dist;
                if (i + 1 == path->path.size()) continue;  // the last point starts no segment
                // Start, end and two control points make the four points of a cubic curve, the
                // highest order BezierOrder evaluates.
                if (p->ctrlPs.size() > 2)
                    report("segment has more than 2 control points", room->id, path->id,
                           "point:" + std::to_string(i) + ", count:" + std::to_string(p->ctrlPs.size()));
                // Zero and negative lengths are both reported, yet they stay in the sum compared
                // below.
                if (!(p->dist > 0))
                    report("segment has no length", room->id, path->id,
                           "point:" + std::to_string(i) + ", dist:" + std::to_string(p->dist));
            }
            // The editor writes both in floats: a thousandth of the length is rounding.
            const double tolerance = 1e-3 * std::max(1.0, std::fabs(sum));
            if (whole && Finite(path->totalDist) && std::fabs(double(path->totalDist) - sum) > tolerance)
                report("totalDist is not the sum of its dist", room->id, path->id,
                       "totalDist:" + std::to_string(path->totalDist) + ", sum:" + std::to_string(sum));
        }
    }
    return problems;
}

int32_t MapData::CheckValues() const {
    // One ValueCheck serves the whole walk, so its counter ends as the total for the map. Null
    // records are passed over without a report.
    ValueCheck check(sceneName, scenePath);
    for (size_t b = 0; b < blindages.size(); ++b)
        if (blindages[b])
            check.Enum(Index("", "blindages", b) + ".durability", blindages[b]->durability,
                       int32_t(MapBlindageDurabilityType::Hard));
    for (size_t s = 0; s < spawns.size(); ++s) {
        if (!spawns[s]) continue;
        // The index is the position in the loaded list. It can be lower than the position in the
        // file, because the reader leaves out entries that are not objects.
        const std::string at = Index("", "spawns", s);
        for (size_t i = 0; i < spawns[s]->points.size(); ++i)
            check.Point(Index(at, "points", i), spawns[s]->points[i].get());
    }
    for (size_t r = 0; r < rooms.size(); ++r) {
        const MapRoom* room = rooms[r].get();
        if (!room) continue;
        const std::string at = Index("", "rooms", r);
        check.Point(at + ".point", room->point.get());
        check.Point(at + ".gate", room->gate.get());
        check.Numbers(at, "pos", room->pos);
        check.Numbers(at, "rot", room->rot);
        for (size_t k = 0; k < room->paths.size(); ++k) {
            const MapRoomPath* path = room->paths[k].get();
            if (!path) continue;
            const std::string pathAt = Index(at, "paths", k);
            check.Number(pathAt + ".totalDist", path->totalDist);
            // Unlike the segment checks, this covers the last point as well, since its values are
            // stored like the others.
            for (size_t i = 0; i < path->path.size(); ++i) {
                const MapPathPoint* p = path->path[i].get();
                if (!p) continue;
                const std::string pointAt = Index(pathAt, "path", i);
                check.Number(pointAt + ".sp", p->sp);
                check.Numbers(pointAt, "ctrlPs", p->ctrlPs);
                check.Number(pointAt + ".dist", p->dist);
                check.Number(pointAt + ".speed", p->speed);
                check.Enum(pointAt + ".type", p->type, int32_t(MapPathPointType::Crawl));
            }
        }
    }
    return check.problems;
}
