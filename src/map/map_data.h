#pragma once
// A battle map: a graph of rooms with their points, spawn groups, paths and
// cover objects (docs/map.md). A data asset; loading resolves the indexes
// between the records and registers the rooms by id. Scripts pick a first room
// with Start and walk from room to room with MoveNext.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "engine/data_asset.h"
#include "map/map_records.h"

class MapData final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "MapData";

    MapBlindageList blindages;
    std::vector<std::shared_ptr<MapSpawn>> spawns;
    std::vector<std::shared_ptr<MapRoom>> rooms;
    std::map<int32_t, std::shared_ptr<MapRoom>> roomDic;
    std::string sceneName;
    std::string scenePath;
    bool hasVehicle = false;
    std::shared_ptr<MapRoom> _currentRoom;
    std::shared_ptr<MapRoomPath> _currentRoomPath;

    // Resolves the records and fills roomDic; a repeated room id is one error
    // line and the rooms from it on stay out of roomDic.
    void Load();

    // Enters a random room, or the room at idx; every other room becomes unvisited.
    void Start();
    void Start(int32_t idx);
    // Takes a random path out of the current room and enters the room it leads
    // to. A room without paths, or a path to an unknown room, ends the walk:
    // one error line, no current room, null.
    std::shared_ptr<MapRoom> MoveNext();
    std::shared_ptr<MapRoom> CurrentRoom() const { return _currentRoom; }
    std::shared_ptr<MapRoomPath> CurrentRoomPath() const { return _currentRoomPath; }

    // Reports every problem of the content, one error line each, and changes
    // nothing. Returns the number of problems found.
    int32_t CheckMapData() const;

    // The records from a file's "fields"; a malformed part is one error line
    // and left at its default.
    void ReadFields(const rapidjson::Value& fields);

private:
    int32_t CheckPaths() const;
    int32_t CheckCovers() const;
    int32_t CheckSpawnRooms() const;
    int32_t CheckCoverObjects() const;
    // map_data_check.cpp: paths the mover can follow, enumerations in range, finite numbers.
    int32_t CheckPathShapes() const;
    int32_t CheckValues() const;
};
