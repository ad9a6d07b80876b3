// What scripts see of a map: records shared with the map (a change made
// through one handle shows everywhere), the lookups, Bezier evaluation with
// its found flag, camera poses as Euler angles.
#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"
#include "lua/lua_env.h"
#include "map_fixture.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

// Runs Lua snippets against a map read from the walk map's JSON and compares what the scripts see
// with the C++ records behind it. SetUp reads a new map for each test and publishes it as the
// global "map", so a change made by one test does not reach the next. Check runs a snippet that
// returns one boolean, and the C++ side then inspects map_ for the effects. The later tests cover
// values that are not finite, first assigned by scripts and then written directly from C++.
class MapLuaTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        map_ = map_test::Read(map_test::kWalkMap);
        ASSERT_TRUE(map_);
        env_.SetGlobal("map", map_);
    }
    // The snippet's conditions are folded into one result, so a false return does not tell which
    // of them failed; a Lua error is reported with its message.
    bool Check(const char* code) {
        auto r = env_.DoString<bool>(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }
    // Declared before env_, so it is destroyed after it: the Lua state and its handles go first.
    std::shared_ptr<MapData> map_;
    lua::LuaEnv env_;
};

// Cover indices in the file count from 0 and Lua arrays from 1, so blindage 0 is map.blindages[1].
// The group [0, 7, 1] resolves to two covers because the map has no cover 7. A point without a
// blindage gives nil.
TEST_F(MapLuaTest, RecordsAreSharedWithTheMap) {
    EXPECT_TRUE(Check(R"(
        local room = map.rooms[1]
        local front = room:GetSpawn()
        local p = front:GetPoint(1203)
        local ok = #map.rooms == 3 and room.id == 10 and front.name == "front"
            and p:Blindage() == map.blindages[1] and p:Blindage():Durability() == 1
            and p:Cover() == MapPointCoverType.Crouch and p.type == MapPointType.Enemy
            and front:GetPoint(999) == nil and front:GetPoint(305):Blindage() == nil
            and p.blindageGroup == nil
        local group = map.spawns[2]:GetPoint(1101):BlindageGroup()
        ok = ok and #group == 2 and group[2] == map.blindages[2]
        local path = room.paths[1]
        ok = ok and path.id == 20 and path.totalDist == 10 and #path.path == 3
            and path.path[2].type == MapPathPointType.Cross and path.path[2].sp.x == 4
        room.id = 11
        path.path[1].speed = 7
        return ok
    )"));
    // The script's rooms[1] is rooms[0] here; seeing 11 shows that the handle wrote to the map's
    // own record and not to a copy.
    EXPECT_EQ(map_->rooms[0]->id, 11);
    EXPECT_EQ(map_->rooms[0]->paths[0]->path[0]->speed, 7);
}

TEST_F(MapLuaTest, ScriptsBuildPointsAndEvaluateCurves) {
    EXPECT_TRUE(Check(R"(
        local point = MapPoint()
        point.id = 1500
        point.blindage = 1
        point.blindageGroup = {0, 1, 5}
        point:Init(map.blindages)
        local spawn = map.spawns[3]
        spawn:AddPoint(point)
        local added = #spawn.points == 2 and spawn:GetPoint(1500) == nil
        local p, found = MapDataBezier.BezierOrder({Vector3(0, 0, 0), Vector3(5, 0, 10), Vector3(10, 0, 0)}, 0.5)
        local q, none = MapDataBezier.BezierOrder({Vector3(0, 0, 0)}, 0.5)
        return added and point:Blindage() == map.blindages[2] and #point:BlindageGroup() == 2
            and found and p.x == 5 and p.z == 5 and not none and q.x == 0
    )"));
}

// The rotation is kept as a quaternion and converted on the way in and out, so angles are compared
// with a tolerance. The position is stored as given and compared exactly.
TEST_F(MapLuaTest, CameraPosesTravelAsEulerAngles) {
    EXPECT_TRUE(Check(R"(
        local pose = map.rooms[1].point.cameraSet
        local ok = math.abs(pose.cameraRot.x - 10) < 1e-3 and pose.cameraPos.z == -3
        pose:SetCameraData(Vector3(1, 2, 3), Vector3(0, 90, 0))
        return ok
    )"));
    const auto& pose = map_->rooms[0]->point->cameraSet;
    EXPECT_EQ(pose.cameraPos, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::degrees(glm::angle(pose.cameraRot)), 90, 1e-3f);
}

}  // namespace

namespace {

// A refused assignment raises no Lua error: the script carries on, one error is logged and the old
// value stays.
TEST_F(MapLuaTest, NumbersThatAreNotFiniteAreRefusedByName) {
    struct Case {
        const char* assignment;
        const char* field;
    } cases[] = {
        {"map.rooms[1].paths[1].path[1].dist = 0/0", "[MapPathPoint] dist: "},
        {"map.rooms[1].paths[1].path[1].speed = math.huge", "[MapPathPoint] speed: "},
        {"map.rooms[1].paths[1].path[1].sp = Vector3(0, 0/0, 0)", "[MapPathPoint] sp: "},
        {"map.rooms[1].paths[1].path[1].ctrlPs = {Vector3(1, 0, 0), Vector3(-math.huge, 0, 0)}",
         "[MapPathPoint] ctrlPs: "},
        {"map.rooms[1].paths[1].totalDist = 0/0", "[MapRoomPath] totalDist: "},
        {"map.rooms[1].point.pos = Vector3(0/0, 0, 0)", "[MapPoint] pos: "},
        {"map.rooms[1].point.rotation = -math.huge", "[MapPoint] rotation: "},
        {"map.rooms[1].point.cameraSet.cameraPos = Vector3(0, 0, 0/0)", "[MapPoint.SetCamera] cameraPos: "},
        {"map.rooms[1].point.cameraSet.cameraRot = Vector3(0/0, 0, 0)", "[MapPoint.SetCamera] cameraRot: "},
        {"map.rooms[1].point.cameraSet:SetCameraData(Vector3(0/0, 0, 0), Vector3(0, 0, 0))",
         "[MapPoint.SetCamera] SetCameraData: "},
        {"map.rooms[1].pos = {Vector3(0, math.huge, 0)}", "[MapRoom] pos: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A new capture for each case, so the count of one error belongs to this assignment alone.
        testing_support::LogCapture log;
        auto r = env_.DoString(c.assignment);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(log.Errors().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the field's name.
        EXPECT_EQ(log.Errors()[0].rfind(c.field, 0), 0u) << log.Errors()[0];
    }
    testing_support::LogCapture log;
    EXPECT_EQ(map_->CheckMapData(), 0) << "nothing of it reached the map";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(map_->rooms[0]->paths[0]->path[0]->dist, 4);
    // A finite number still goes through the same setter; 4.5 is exact as a float, so equality
    // holds.
    EXPECT_TRUE(Check("map.rooms[1].paths[1].path[1].dist = 4.5 return map.rooms[1].paths[1].path[1].dist == 4.5"));
}

// Writing to the C++ members bypasses the checks made on script assignments, so CheckMapData has
// to find these values. It returns the number of findings and names each field by its path, with
// indices from 0.
TEST_F(MapLuaTest, TheCheckFindsValuesSetFromCpp) {
    map_->rooms[0]->paths[0]->path[1]->sp.y = std::numeric_limits<float>::quiet_NaN();
    map_->spawns[0]->points[0]->rotation = std::numeric_limits<float>::infinity();
    testing_support::LogCapture log;
    EXPECT_EQ(map_->CheckMapData(), 2);
    EXPECT_EQ(log.Count("MapData value is not finite, field:rooms[0].paths[0].path[1].sp, scene_name:Battle01"), 1);
    EXPECT_EQ(log.Count("MapData value is not finite, field:spawns[0].points[0].rotation, scene_name:Battle01"), 1);
}

}  // namespace
