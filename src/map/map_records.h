#pragma once
// The records of a battle map (MapData): cover objects, points, spawn groups,
// path points, paths and rooms. Records are shared: scripts, rooms and movers
// hold the same objects, as the map's own lists do. Fields starting with an
// underscore are filled when the map is loaded and are not stored.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"

namespace engine {
class GameObject;
}

enum class MapPointType : int32_t { Player = 0, Enemy = 1, Gate = 2 };
enum class MapPointShowType : int32_t { Enemy = 0, Zombie = 1, Tong = 2 };
enum class MapPointCoverType : int32_t { Crouch = 0, Stand = 1, Crawl = 2 };
enum class MapPathPointType : int32_t { Normal = 0, Cross = 1, Crawl = 2 };
enum class MapBlindageDurabilityType : int32_t { Normal = 0, Hard = 1 };

// A cover object: a scene object of the battle scene at `hierarchy`.
class MapBlindage {
public:
    std::string name;
    int32_t id = 0;
    MapBlindageDurabilityType durability = MapBlindageDurabilityType::Normal;
    std::string hierarchy;

    int32_t Durability() const { return int32_t(durability); }
    // The scene object at `hierarchy`, or null.
    engine::GameObject* GetObject() const;
};
using MapBlindageList = std::vector<std::shared_ptr<MapBlindage>>;

class MapPoint {
public:
    // The camera pose of a point.
    struct SetCamera {
        glm::vec3 cameraPos{0.0f};
        glm::quat cameraRot{1.0f, 0.0f, 0.0f, 0.0f};
        void SetCameraData(const glm::vec3& pos, const glm::quat& rot) {
            cameraPos = pos;
            cameraRot = rot;
        }
    };

    MapPointType type = MapPointType::Player;
    MapPointShowType showType = MapPointShowType::Enemy;
    MapPointCoverType cover = MapPointCoverType::Crouch;
    glm::vec3 pos{0.0f};
    SetCamera cameraSet;
    float rotation = 0;  // degrees about the vertical axis
    bool right = false;
    int32_t id = 0;
    int32_t blindage = -1;  // index into MapData::blindages, -1 for none
    int32_t vehicle = -1;
    std::optional<std::vector<int32_t>> blindageGroup;
    std::vector<std::string> entityHierarchy;

    std::shared_ptr<MapBlindage> _blindage;
    std::vector<std::shared_ptr<MapBlindage>> _blindageGroup;

    // Resolves the cover indexes; an index outside the list is ignored.
    void Init(const MapBlindageList& blindageList);
    std::shared_ptr<MapBlindage> Blindage() const { return _blindage; }
    const std::vector<std::shared_ptr<MapBlindage>>& BlindageGroup() const { return _blindageGroup; }
    // The scene object at the idx-th hierarchy path, or null.
    engine::GameObject* GetEntityHierarchyByIdx(int32_t idx) const;
    int32_t Cover() const { return int32_t(cover); }
};

class MapSpawn {
public:
    std::string name;
    std::vector<std::shared_ptr<MapPoint>> points;
    std::map<int32_t, std::shared_ptr<MapPoint>> _pointMap;

    // Resolves the points' covers and indexes them by id. `owner` names the map
    // in the error line of a repeated id (the first point keeps the id).
    void Init(const MapBlindageList& blindageList, const std::string& owner = {});
    void AddPoint(const std::shared_ptr<MapPoint>& point);
    void RemovePoint(int32_t id);
    // By id among the points indexed at Init; null when unknown.
    std::shared_ptr<MapPoint> GetPoint(int32_t id) const;
};

class MapPathPoint {
public:
    glm::vec3 sp{0.0f};
    std::vector<glm::vec3> ctrlPs;  // Bezier control points toward the next point
    MapPathPointType type = MapPathPointType::Normal;
    float dist = 0;  // length of the segment to the next point
    bool banRotation = false;
    float speed = 0;  // on the segment ending here; 0: the mover's own
};
using MapPath = std::vector<std::shared_ptr<MapPathPoint>>;

class MapRoomPath {
public:
    float totalDist = 0;
    MapPath path;
    int32_t id = 0;  // the room it leads to
};

class MapRoom {
public:
    int32_t id = 0;
    int32_t spawn = 0;  // index into MapData::spawns
    std::shared_ptr<MapPoint> point = std::make_shared<MapPoint>();
    std::shared_ptr<MapPoint> gate = std::make_shared<MapPoint>();
    std::vector<std::shared_ptr<MapRoomPath>> paths;
    std::shared_ptr<MapSpawn> _spawn;
    std::vector<glm::vec3> pos;
    std::vector<glm::vec3> rot;
    bool _isVisited = false;

    // Resolves the player point's covers and the spawn group. A spawn index
    // outside the list leaves the room without one (false).
    bool Init(const std::vector<std::shared_ptr<MapSpawn>>& spawnList, const MapBlindageList& blindageList);
    std::shared_ptr<MapSpawn> GetSpawn() const { return _spawn; }
    void Visit(bool b) { _isVisited = b; }
    bool IsVisited() const { return _isVisited; }
};

// Marks the node objects of the map editor; no behaviour.
class MapEditorNodeObject final : public engine::Cloneable<MapEditorNodeObject> {};
