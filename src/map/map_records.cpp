/*
 * Turns the indexes stored in map records into shared pointers. MapPoint::Init resolves covers;
 * MapSpawn::Init runs it on each point and builds the id index, and MapRoom::Init runs it on the
 * room's own point and looks up the spawn group. The getters have nothing to return before that.
 */
#include "map/map_records.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "util/log.h"

namespace {

// Null stands for an index outside the list, such as -1 for none, and for an empty slot, so
// callers need one test.
std::shared_ptr<MapBlindage> At(const MapBlindageList& list, int32_t index) {
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)];
}
}  // namespace

namespace map {
void RegisterMapRecords() { engine::ComponentRegistry::Register<MapEditorNodeObject>("MapEditorNodeObject"); }
}  // namespace map

engine::GameObject* MapBlindage::GetObject() const { return engine::GameObject::Find(hierarchy); }

void MapPoint::Init(const MapBlindageList& blindageList) {
    if (auto b = At(blindageList, blindage)) _blindage = b;
    if (blindageGroup) {
        // Cleared so that a second Init does not list the covers twice.
        _blindageGroup.clear();
        for (int32_t index : *blindageGroup)
            if (auto b = At(blindageList, index)) _blindageGroup.push_back(b);
    }
}

engine::GameObject* MapPoint::GetEntityHierarchyByIdx(int32_t idx) const {
    if (idx < 0 || size_t(idx) >= entityHierarchy.size()) return nullptr;
    return engine::GameObject::Find(entityHierarchy[size_t(idx)]);
}

void MapSpawn::Init(const MapBlindageList& blindageList, const std::string& owner) {
    _pointMap.clear();
    for (const auto& point : points) {
        if (!point) continue;
        point->Init(blindageList);
        // emplace leaves an existing entry alone, so a repeated point stays in points but GetPoint
        // cannot reach it.
        if (!_pointMap.emplace(point->id, point).second)
            util::LogError("MapData {0} spawn {1} contains same id point, id:{2} ", owner, name, point->id);
    }
}

void MapSpawn::AddPoint(const std::shared_ptr<MapPoint>& point) {
    if (point) points.push_back(point);
}

void MapSpawn::RemovePoint(int32_t id) {
    const auto it = std::find_if(points.begin(), points.end(), [id](const auto& p) { return p && p->id == id; });
    if (it != points.end()) points.erase(it);
}

std::shared_ptr<MapPoint> MapSpawn::GetPoint(int32_t id) const {
    const auto it = _pointMap.find(id);
    return it == _pointMap.end() ? nullptr : it->second;
}

bool MapRoom::Init(const std::vector<std::shared_ptr<MapSpawn>>& spawnList, const MapBlindageList& blindageList) {
    if (point) point->Init(blindageList);
    // The group is only looked up; its own Init is not called here.
    _spawn = spawn >= 0 && size_t(spawn) < spawnList.size() ? spawnList[size_t(spawn)] : nullptr;
    return _spawn != nullptr;
}
