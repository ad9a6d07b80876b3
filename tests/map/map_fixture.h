#pragma once
// A small map for the map tests: three rooms walked 10 -> 20 -> 30 -> 10 on
// straight paths, so travel times follow from the distances, and the loaders
// that read maps from JSON text.
#include <memory>
#include <string>

#include "engine/data_asset.h"
#include "map/map_data.h"

namespace map_test {

// Room 10: A (0,0,0) -4-> B (4,0,0) -6-> C (10,0,0), then room 20.
// Room 20: C -6-> D (10,0,6) at speed 3 (set on D), then room 30.
// Room 30: D -10-> E (0,0,6) -6-> A, then room 10 again.
inline const char* kWalkMap = R"({"class": "MapData", "fields": {
  "sceneName": "Battle01", "scenePath": "Scenes/Battle01",
  "blindages": [{"name": "crate", "id": 1, "durability": 1, "hierarchy": "Level/Covers/crate"},
                {"name": "wall", "id": 2, "hierarchy": "Level/Covers/wall"}],
  "spawns": [{"name": "front", "points": [{"id": 1203, "type": 1, "blindage": 0, "pos": [3, 0, 9]},
                                          {"id": 305, "type": 1, "pos": [5, 0, 9]}]},
             {"name": "side", "points": [{"id": 1101, "type": 1, "blindage": 1, "blindageGroup": [0, 7, 1]}]},
             {"name": "back", "points": [{"id": 401, "type": 1}]}],
  "rooms": [
    {"id": 10, "spawn": 0, "point": {"pos": [0, 0, 0], "blindage": 1,
                                     "cameraSet": {"cameraPos": [0, 2, -3], "cameraRot": [10, 0, 0]}},
     "paths": [{"id": 20, "totalDist": 10, "path": [
        {"sp": [0, 0, 0], "dist": 4, "type": 0}, {"sp": [4, 0, 0], "dist": 6, "type": 1},
        {"sp": [10, 0, 0], "type": 2}]}]},
    {"id": 20, "spawn": 1, "point": {"pos": [10, 0, 0]},
     "paths": [{"id": 30, "totalDist": 6, "path": [
        {"sp": [10, 0, 0], "dist": 6}, {"sp": [10, 0, 6], "speed": 3}]}]},
    {"id": 30, "spawn": 2, "point": {"pos": [10, 0, 6]},
     "paths": [{"id": 10, "totalDist": 16, "path": [
        {"sp": [10, 0, 6], "dist": 10, "type": 1}, {"sp": [0, 0, 6], "dist": 6}, {"sp": [0, 0, 0]}]}]}
  ]}})";

inline std::shared_ptr<MapData> Read(const std::string& text, const std::string& name = "walk") {
    return std::dynamic_pointer_cast<MapData>(engine::DataAssetRegistry::Read(text, name, name + ".asset"));
}

// A map asset of `fields` (the inside of "fields": {...}).
inline std::shared_ptr<MapData> ReadFields(const std::string& fields, const std::string& name = "test") {
    return Read(R"({"class": "MapData", "fields": {)" + fields + "}}", name);
}

}  // namespace map_test
