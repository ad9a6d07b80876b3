// Battle maps: the file read, loaded and checked, the walk from room to room,
// and the mover driven along every path. Whatever the file holds, the mover's
// object stays at finite coordinates and every walk and move ends.
#include <cmath>

#include "engine/data_asset.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "fuzz_support.h"
#include "map/fixed_move_controller.h"
#include "map/map_data.h"
#include "map/map_data_bezier.h"

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// At most this many paths are driven, each for at most this many steps.
constexpr int kPaths = 8, kSteps = 64;

void Drive(FixedMoveController& mover, const MapRoomPath& path) {
    bool arrived = false;
    mover.Move(path.path, path.totalDist, [&] { arrived = true; });
    engine::Transform& t = *mover.transform();
    for (int i = 0; i < kSteps && !arrived; ++i) {
        mover.Step(0.25f);
        if (!Finite(t.position()) || !Finite(t.rotation())) fuzz::Fail();
        (void)mover.GetLeftPathLen();
    }
    mover.Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    auto map = std::dynamic_pointer_cast<MapData>(
        engine::DataAssetRegistry::Read(fuzz::Text(data, size), "fuzz", "fuzz.asset"));
    if (!map) return 0;
    (void)map->CheckMapData();
    map->Start(0);
    for (int i = 0; i < 16 && map->CurrentRoom(); ++i) (void)map->MoveNext();

    auto go = engine::GameObject::Create("unit");
    auto* mover = go->AddComponent<FixedMoveController>();
    int driven = 0;
    for (const auto& room : map->rooms) {
        if (!room) continue;
        for (const auto& path : room->paths) {
            if (!path || driven++ >= kPaths) break;
            Drive(*mover, *path);
            for (const auto& point : path->path)
                if (point) (void)MapDataBezier::BezierOrder(point->ctrlPs, 0.5f);
        }
    }
    go.reset();
    engine::Engine::Reset();
    return 0;
}
