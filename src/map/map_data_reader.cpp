// Reads a MapData file's "fields" (docs/map.md). A field of the wrong kind is
// one error line naming where it is and keeps its default; a missing field
// keeps its default silently. Lists are bounded.
#include <cmath>

#include <rapidjson/document.h>

#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "map/map_data.h"
#include "util/log.h"

namespace {

// The limit holds for each list by itself, nested ones included, not for the file as a whole.
// Exactly 100000 entries are still accepted.
constexpr rapidjson::SizeType kMaxListEntries = 100000;

// Reads typed members out of JSON objects for one asset. The field methods share a pattern: Get
// finds the member and checks its kind, and the output is written only when the value is accepted,
// which is how a default survives. `at` is the path of the enclosing object and grows with each
// level, as in "fields.rooms[0].paths[1].path[2]", so an error line can name the exact place.
class Reader {
public:
    explicit Reader(std::string asset) : asset_(std::move(asset)) {}

    // The member when present and not null; an error line when it is not of the kind.
    template <class Is>
    const rapidjson::Value* Get(const rapidjson::Value& obj, const char* key, const std::string& at, const char* kind,
                                Is is) const {
        engine::json::FieldAudit::Note(obj, key, engine::json::FieldKind::Any);
        // FindMember requires an object. ReadFields, Records and Record test for one before any
        // field is read from it; a new caller has to do the same.
        const auto it = obj.FindMember(key);
        if (it == obj.MemberEnd() || it->value.IsNull()) return nullptr;
        if (!is(it->value)) {
            Bad(at + "." + key, kind);
            return nullptr;
        }
        // Points into the parsed document, so it is valid only as long as that document is.
        return &it->value;
    }
    void Bad(const std::string& at, const char* kind) const {
        util::LogError("[MapData] {0}: {1} is not {2}; it keeps its default", asset_, at, kind);
    }

    // A number that stays finite as a float (1e39 does not).
    static bool IsFinite(const rapidjson::Value& x) { return x.IsNumber() && std::isfinite(float(x.GetDouble())); }
    // The value has to be an array. An entry that is not a number counts as not finite.
    static bool AllFinite(const rapidjson::Value& list) {
        for (auto& n : list.GetArray())
            if (!IsFinite(n)) return false;
        return true;
    }
    // The member's numbers when they are all finite; one error line otherwise.
    const rapidjson::Value* Finite(const rapidjson::Value* v, const std::string& at) const {
        // A null pointer passes straight through: the member was absent, or Get has already
        // reported it, and a second line would be wrong.
        if (!v || AllFinite(*v)) return v;
        Bad(at, "finite");
        return nullptr;
    }

    void Float(const rapidjson::Value& o, const char* key, const std::string& at, float& out) const {
        // Kind and finiteness are tested apart so that the error line tells text in place of a
        // number from a number too large for a float.
        const rapidjson::Value* v = Get(o, key, at, "a number", [](auto& x) { return x.IsNumber(); });
        if (!v) return;
        if (IsFinite(*v)) out = v->GetFloat();
        else
            Bad(at + "." + key, "finite");
    }
    void Int(const rapidjson::Value& o, const char* key, const std::string& at, int32_t& out) const {
        // IsInt looks at how the number was written as well as its size: 3.0 and 2147483648 are
        // both refused.
        if (auto* v = Get(o, key, at, "a 32-bit integer", [](auto& x) { return x.IsInt(); })) out = v->GetInt();
    }
    template <class E>
    void Enum(const rapidjson::Value& o, const char* key, const std::string& at, E& out) const {
        // Starts from the present value, so a missing or refused member writes the same value
        // back. The range is not tested here; CheckValues reports values outside the enumeration.
        int32_t value = int32_t(out);
        Int(o, key, at, value);
        out = E(value);
    }
    void Bool(const rapidjson::Value& o, const char* key, const std::string& at, bool& out) const {
        if (auto* v = Get(o, key, at, "a boolean", [](auto& x) { return x.IsBool(); })) out = v->GetBool();
    }
    void String(const rapidjson::Value& o, const char* key, const std::string& at, std::string& out) const {
        if (auto* v = Get(o, key, at, "a string", [](auto& x) { return x.IsString(); }))
            out.assign(v->GetString(), v->GetStringLength());
    }
    static bool IsVec3(const rapidjson::Value& v) {
        return v.IsArray() && v.Size() == 3 && v[0].IsNumber() && v[1].IsNumber() && v[2].IsNumber();
    }
    void Vec3(const rapidjson::Value& o, const char* key, const std::string& at, glm::vec3& out) const {
        // The conversion runs only after the member has passed the checks for three entries, all
        // numbers and all finite.
        if (Finite(Get(o, key, at, "an [x, y, z] list", IsVec3), at + "." + key)) out = engine::json::Vec3(o, key, out);
    }
    void Rotation(const rapidjson::Value& o, const char* key, const std::string& at, glm::quat& out) const {
        // Both accepted forms are told apart by length alone: three numbers are Euler angles, four
        // a quaternion.
        auto isRotation = [](const rapidjson::Value& v) {
            if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) return false;
            for (auto& n : v.GetArray())
                if (!n.IsNumber()) return false;
            return true;
        };
        const rapidjson::Value* v =
            Finite(Get(o, key, at, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", isRotation), at + "." + key);
        if (v) out = engine::json::Rotation(o, key, out);
    }
    // Each entry of a bounded list; entries of the wrong kind are reported and skipped.
    template <class Each>
    bool List(const rapidjson::Value& o, const char* key, const std::string& at, Each each) const {
        // The result tells whether a list was accepted, not whether it had usable entries: an
        // empty list gives true, while a missing, mistyped or overlong one gives false.
        const rapidjson::Value* v = Get(o, key, at, "a list", [](auto& x) { return x.IsArray(); });
        if (!v) return false;
        // An overlong list is refused as a whole rather than cut, so `each` is not called for any
        // of it.
        if (v->Size() > kMaxListEntries) {
            util::LogError("[MapData] {0}: {1}.{2} holds {3} entries, more than {4}; it is left empty", asset_, at, key,
                           v->Size(), kMaxListEntries);
            return false;
        }
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) each((*v)[i], at + "." + key + "[" + std::to_string(i) + "]");
        return true;
    }
    void Vec3List(const rapidjson::Value& o, const char* key, const std::string& at, std::vector<glm::vec3>& out) const {
        // A refused point is left out and the rest move up: of two control points with one
        // refused, a single one remains. Bad returns void, so returning its call reports and
        // leaves in one statement.
        List(o, key, at, [&](const rapidjson::Value& v, const std::string& where) {
            if (!IsVec3(v)) return Bad(where, "an [x, y, z] list");
            if (!AllFinite(v)) return Bad(where, "finite");
            out.emplace_back(v[0].GetFloat(), v[1].GetFloat(), v[2].GetFloat());
        });
    }
    // Records: objects only.
    template <class T, class Fill>
    void Records(const rapidjson::Value& o, const char* key, const std::string& at, std::vector<std::shared_ptr<T>>& out,
                 Fill fill) const {
        // Records are appended to what `out` already holds. A skipped entry leaves no gap: of
        // [object, 5, object] the third becomes the second record. Indexes such as a room's spawn
        // count positions in the resulting list.
        List(o, key, at, [&](const rapidjson::Value& v, const std::string& where) {
            if (!v.IsObject()) return Bad(where, "an object");
            // Each record starts from its type's defaults, so fields missing in the file need no
            // handling, and no null pointer is stored.
            auto record = std::make_shared<T>();
            fill(v, where, *record);
            out.push_back(std::move(record));
        });
    }
    // A record written in place; absent: the default record.
    template <class T, class Fill>
    void Record(const rapidjson::Value& o, const char* key, const std::string& at, T& out, Fill fill) const {
        if (auto* v = Get(o, key, at, "an object", [](auto& x) { return x.IsObject(); })) fill(*v, at + "." + key, out);
    }

    void Point(const rapidjson::Value& o, const std::string& at, MapPoint& p) const {
        Enum(o, "type", at, p.type);
        Enum(o, "showType", at, p.showType);
        Enum(o, "cover", at, p.cover);
        Vec3(o, "pos", at, p.pos);
        Record(o, "cameraSet", at, p.cameraSet, [&](const rapidjson::Value& c, const std::string& w, MapPoint::SetCamera& s) {
            Vec3(c, "cameraPos", w, s.cameraPos);
            Rotation(c, "cameraRot", w, s.cameraRot);
        });
        Float(o, "rotation", at, p.rotation);
        Bool(o, "right", at, p.right);
        Int(o, "id", at, p.id);
        Int(o, "blindage", at, p.blindage);
        Int(o, "vehicle", at, p.vehicle);
        // Collected aside so that an absent list leaves blindageGroup untouched while an empty one
        // sets it to empty. A wrong entry drops out alone: [3, "x", 5] gives 3 and 5.
        std::vector<int32_t> group;
        const bool hasGroup = List(o, "blindageGroup", at, [&](const rapidjson::Value& v, const std::string& where) {
            if (!v.IsInt()) return Bad(where, "a 32-bit integer");
            group.push_back(v.GetInt());
        });
        if (hasGroup) p.blindageGroup = std::move(group);
        List(o, "entityHierarchy", at, [&](const rapidjson::Value& v, const std::string& where) {
            if (!v.IsString()) return Bad(where, "a string");
            p.entityHierarchy.emplace_back(v.GetString(), v.GetStringLength());
        });
    }
    void PathPoint(const rapidjson::Value& o, const std::string& at, MapPathPoint& p) const {
        // Only kinds and finiteness are tested here; a length of zero or too many control points
        // are accepted and left to CheckPathShapes.
        Vec3(o, "sp", at, p.sp);
        Vec3List(o, "ctrlPs", at, p.ctrlPs);
        Enum(o, "type", at, p.type);
        Float(o, "dist", at, p.dist);
        Bool(o, "banRotation", at, p.banRotation);
        Float(o, "speed", at, p.speed);
    }
    void Room(const rapidjson::Value& o, const std::string& at, MapRoom& r) const {
        Int(o, "id", at, r.id);
        Int(o, "spawn", at, r.spawn);
        // Writes through the pointer without creating a point, so MapRoom has to hold a point and
        // a gate of its own before the room is read.
        auto point = [&](const rapidjson::Value& v, const std::string& w, std::shared_ptr<MapPoint>& p) { Point(v, w, *p); };
        Record(o, "point", at, r.point, point);
        Record(o, "gate", at, r.gate, point);
        Records(o, "paths", at, r.paths, [&](const rapidjson::Value& v, const std::string& w, MapRoomPath& path) {
            Float(v, "totalDist", w, path.totalDist);
            Records(v, "path", w, path.path, [&](auto& pv, auto& pw, MapPathPoint& pp) { PathPoint(pv, pw, pp); });
            Int(v, "id", w, path.id);
        });
        Vec3List(o, "pos", at, r.pos);
        Vec3List(o, "rot", at, r.rot);
    }

private:
    std::string asset_;
};

}  // namespace

namespace map {
void RegisterMapDataReader() {
    // The order matters: Load resolves indexes between blindages, spawns and rooms, so all three
    // lists have to be complete. Load also runs when the fields were not an object, and then works
    // on what the map already holds.
    engine::DataAssetRegistry::Register<MapData>("MapData", [](MapData& map, const rapidjson::Value& fields) {
        map.ReadFields(fields);
        map.Load();
    });
}
}  // namespace map

void MapData::ReadFields(const rapidjson::Value& f) {
    // Has to precede every read, because looking up a member is only allowed on an object.
    if (!f.IsObject()) return;
    const Reader r(GetName());
    const std::string at = "fields";
    // The callbacks run before Records returns, so they may capture the local reader by reference.
    r.Records(f, "blindages", at, blindages, [&](const rapidjson::Value& v, const std::string& w, MapBlindage& b) {
        r.String(v, "name", w, b.name);
        r.Int(v, "id", w, b.id);
        r.Enum(v, "durability", w, b.durability);
        r.String(v, "hierarchy", w, b.hierarchy);
    });
    r.Records(f, "spawns", at, spawns, [&](const rapidjson::Value& v, const std::string& w, MapSpawn& s) {
        r.String(v, "name", w, s.name);
        r.Records(v, "points", w, s.points, [&](auto& pv, auto& pw, MapPoint& p) { r.Point(pv, pw, p); });
    });
    // The lists could be read in any order, since a room's indexes are stored as plain numbers
    // until Load.
    r.Records(f, "rooms", at, rooms, [&](const rapidjson::Value& v, const std::string& w, MapRoom& room) { r.Room(v, w, room); });
    r.String(f, "sceneName", at, sceneName);
    r.String(f, "scenePath", at, scenePath);
    r.Bool(f, "hasVehicle", at, hasVehicle);
}
