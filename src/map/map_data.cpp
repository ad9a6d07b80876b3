/*
 * Links the records of a battle map into a graph, walks that graph at random and checks its
 * content. Load has to come first: it initialises spawns and rooms and fills roomDic, which
 * MoveNext and the path check search by room id. Start then sets _currentRoom, and MoveNext
 * replaces it with the room a random path leads to, or clears it when the walk cannot go on. The
 * checks change no record; CheckMapData adds up their counts.
 */
#include "map/map_data.h"

#include <string_view>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "map/map_gizmos.h"
#include "util/log.h"

namespace {

// The object at a hierarchy path ("Root/Child/Leaf", a leading '/' allowed)
// among the roots of one scene.
engine::GameObject* FindInScene(const engine::Scene& scene, std::string_view path) {
    // For "/Root/Child/Leaf" the first slash is dropped, the root name is "Root" and "Child/Leaf"
    // goes to Find. Without a further slash the root itself is the answer.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so a root that lacks the child does not end the search.
        if (engine::Transform* child = root->transform().Find(path.substr(slash + 1))) return child->gameObject();
    }
    return nullptr;
}

}  // namespace

void MapData::Load() {
    map::NoteLoadedMap(*this);
    for (const auto& spawn : spawns)
        if (spawn) spawn->Init(blindages, GetName());
    roomDic.clear();
    bool registering = true;
    for (const auto& room : rooms) {
        if (!room) continue;
        room->Init(spawns, blindages);
        // Every room is initialised, but registration stops at the first repeated id: with ids 1,
        // 2, 2, 3 roomDic holds 1 and 2, and a path to 3 finds no room.
        if (!registering) continue;
        if (roomDic.count(room->id)) {
            util::LogError("MapData {0} rooms contains same id room, id:{1} ", GetName(), room->id);
            registering = false;
            continue;
        }
        roomDic.emplace(room->id, room);
    }
}

void MapData::Start() {
    if (rooms.empty()) {
        util::LogError("mapdata room count is 0!");
        return;
    }
    // The result is used as an index, so this relies on Range leaving out its upper bound.
    Start(engine::Random::Range(0, int32_t(rooms.size())));
}

void MapData::Start(int32_t idx) {
    // A refused index returns before any room is touched, so the current room and the visited
    // flags stay as they were.
    if (idx < 0 || size_t(idx) >= rooms.size() || !rooms[size_t(idx)]) {
        util::LogError("mapdata room count is 0!");
        return;
    }
    for (const auto& room : rooms)
        if (room) room->Visit(false);
    _currentRoom = rooms[size_t(idx)];
    _currentRoom->Visit(true);
}

std::shared_ptr<MapRoom> MapData::MoveNext() {
    if (!_currentRoom) {
        util::LogError("mapdata movenext without a current room, call Start first!");
        return nullptr;
    }
    const std::shared_ptr<MapRoom> from = _currentRoom;
    if (from->paths.empty()) {
        util::LogError("mapdata movenext room has no path!, room_id:{0}", from->id);
        _currentRoom = nullptr;
        _currentRoomPath = nullptr;
        return nullptr;
    }
    _currentRoomPath = from->paths[size_t(engine::Random::Range(0, int32_t(from->paths.size())))];
    // A null path entry is handled like a path to an unregistered room and logged with id -1.
    const auto next = _currentRoomPath ? roomDic.find(_currentRoomPath->id) : roomDic.end();
    if (next == roomDic.end()) {
        util::LogError("mapdata movenext path leads to no room!, room_id:{0}, from:{1}",
                       _currentRoomPath ? _currentRoomPath->id : -1, from->id);
        _currentRoom = nullptr;
        return nullptr;
    }
    _currentRoom = next->second;
    // Has to be asked before Visit(true) below, or every move would be logged as a return.
    if (_currentRoom->IsVisited())
        util::LogInfo("mapdata movenext move to visited room!, room_id:{0}", _currentRoom->id);
    _currentRoom->Visit(true);
    return _currentRoom;
}

int32_t MapData::CheckMapData() const {
    // C++ does not fix the order in which the operands of + are evaluated, so the groups of error
    // lines may come in any order.
    return CheckPaths() + CheckCovers() + CheckSpawnRooms() + CheckCoverObjects() + CheckPathShapes() + CheckValues();
}

int32_t MapData::CheckPaths() const {
    int32_t problems = 0;
    for (const auto& room : rooms) {
        if (!room) continue;
        for (const auto& path : room->paths) {
            if (!path || roomDic.count(path->id)) continue;
            util::LogError("MapData dont contain this room, room_id:{0}, from: {1}, scene_name:{2}, scene_path:{3}",
                           path->id, room->id, sceneName, scenePath);
            ++problems;
        }
    }
    return problems;
}

// Points whose id begins with 1 stand behind a cover; all others stand free.
int32_t MapData::CheckCovers() const {
    int32_t problems = 0;
    for (const auto& spawn : spawns) {
        if (!spawn) continue;
        for (const auto& point : spawn->points) {
            if (!point) continue;
            // Ids 1, 12 and 103 want a cover; 2 and 21 do not, nor does -1, whose text begins with
            // the minus sign.
            const bool wantsCover = std::to_string(point->id).front() == '1';
            if (wantsCover == (point->_blindage != nullptr)) continue;
            util::LogError("MapData has error mappoint, spwan_name:{0}, point_id: {1}, scene_name:{2}, scene_path:{3}",
                           spawn->name, point->id, sceneName, scenePath);
            ++problems;
        }
    }
    return problems;
}

// Every room has a spawn group, and every spawn group's points belong to a room.
int32_t MapData::CheckSpawnRooms() const {
    int32_t problems = 0;
    // With three filled groups and rooms whose spawn is 0, 0 and 5, the room with 5 is one problem
    // and groups 1 and 2 are two more. Rooms may share a group, and a group without points may
    // stay unused.
    std::vector<bool> used(spawns.size(), false);
    for (const auto& room : rooms) {
        if (!room) continue;
        if (room->spawn >= 0 && size_t(room->spawn) < spawns.size()) {
            used[size_t(room->spawn)] = true;
            continue;
        }
        util::LogError("MapData room has no spawn group, room_id:{0}, spawn:{1}, scene_name:{2}, scene_path:{3}",
                       room->id, room->spawn, sceneName, scenePath);
        ++problems;
    }
    for (size_t i = 0; i < spawns.size(); ++i) {
        if (used[i] || !spawns[i] || spawns[i]->points.empty()) continue;
        util::LogError("MapData spawn points belong to no room, spwan_name:{0}, scene_name:{1}, scene_path:{2}",
                       spawns[i]->name, sceneName, scenePath);
        ++problems;
    }
    return problems;
}

// Covers are scene objects of the battle scene; checked while that scene is loaded.
int32_t MapData::CheckCoverObjects() const {
    const engine::Scene* scene = engine::SceneManager::GetSceneByName(sceneName);
    // Zero here means that nothing was compared, not that every cover was found.
    if (!scene || !scene->isLoaded()) return 0;
    int32_t problems = 0;
    for (const auto& blindage : blindages) {
        if (!blindage || FindInScene(*scene, blindage->hierarchy)) continue;
        util::LogError("MapData blindage object not found, blindage:{0}, hierarchy:{1}, scene_name:{2}, scene_path:{3}",
                       blindage->name, blindage->hierarchy, sceneName, scenePath);
        ++problems;
    }
    return problems;
}
