// Map data: records read from JSON with the indexes resolved, a clear error for
// each problem of the content, the walk from room to room, Bezier evaluation.
#include <gtest/gtest.h>

#include <set>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "map/map_data_bezier.h"
#include "map_fixture.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

using testing_support::LogCapture;

// Loads maps from JSON text, then checks the linked records, the logged errors and the walk over
// the rooms. Loading turns indexes into object links and reports malformed fields, while
// CheckMapData is a separate pass that judges whether the content fits together. Start has to
// choose a room before MoveNext can leave it, and MoveNext updates the current room, the current
// path and the visit marks that later calls see. Where a LogCapture is opened decides which of
// these stages a test counts errors from. The Bezier evaluation at the end needs neither a map nor
// the engine.
class MapDataTest : public testing_support::EngineTest {};

TEST_F(MapDataTest, LoadingResolvesCoversSpawnsAndRooms) {
    LogCapture log;
    auto map = map_test::Read(map_test::kWalkMap);
    ASSERT_TRUE(map);
    // gtest evaluates the streamed message just when the check fails, that is when the list has an
    // error, so front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(map->sceneName, "Battle01");
    ASSERT_EQ(map->rooms.size(), 3u);
    ASSERT_EQ(map->roomDic.size(), 3u);
    // The dictionary is keyed by room id and shares the record with the list; index 1 holds room
    // 20.
    EXPECT_EQ(map->roomDic.at(20), map->rooms[1]);
    EXPECT_EQ(map->rooms[1]->GetSpawn(), map->spawns[1]);
    EXPECT_EQ(map->rooms[0]->point->Blindage(), map->blindages[1]) << "the room's player point is initialised";
    EXPECT_FLOAT_EQ(map->rooms[0]->point->cameraSet.cameraPos.y, 2);
    EXPECT_EQ(map->blindages[0]->Durability(), 1);

    const auto& front = *map->spawns[0];
    EXPECT_EQ(front.GetPoint(1203)->Blindage(), map->blindages[0]);
    EXPECT_EQ(front.GetPoint(305)->Blindage(), nullptr);
    // The field stays unset instead of becoming an empty list, so code can tell "no group" from "a
    // group with nothing in it".
    EXPECT_FALSE(front.GetPoint(305)->blindageGroup) << "an absent group stays absent";
    const auto& grouped = *map->spawns[1]->GetPoint(1101);
    // Skipped indexes leave no gap, so positions in the resolved group need not match those in the
    // raw index list.
    ASSERT_EQ(grouped.BlindageGroup().size(), 2u) << "index 7 is outside the list and skipped";
    EXPECT_EQ(grouped.BlindageGroup()[0], map->blindages[0]);
    EXPECT_EQ(grouped.BlindageGroup()[1], map->blindages[1]);

    const auto& path = map->rooms[0]->paths[0]->path;
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1]->sp, glm::vec3(4, 0, 0));
    EXPECT_EQ(path[2]->type, MapPathPointType::Crawl);
    EXPECT_EQ(map->rooms[1]->paths[0]->path[1]->speed, 3);
}

TEST_F(MapDataTest, CoverIndexesOutsideTheListResolveToNothing) {
    // One below the range, one equal to the count of 2 and one far outside, so an off-by-one in
    // the upper bound is caught.
    for (int32_t index : {-1, 2, 99}) {
        auto map = map_test::ReadFields(R"("blindages": [{"name": "a"}, {"name": "b"}],
            "spawns": [{"name": "s", "points": [{"id": 5, "blindage": )" + std::to_string(index) + "}]}]");
        ASSERT_TRUE(map);
        EXPECT_EQ(map->spawns[0]->GetPoint(5)->Blindage(), nullptr) << index;
    }
}

TEST_F(MapDataTest, ARepeatedRoomIdStopsRegisteringRooms) {
    LogCapture log;
    auto map = map_test::ReadFields(R"("spawns": [{"name": "s"}],
        "rooms": [{"id": 1}, {"id": 2}, {"id": 1}, {"id": 3}])", "twins");
    // A repeated id is logged as an error but does not make the load fail; the map is still
    // returned.
    ASSERT_TRUE(map);
    EXPECT_EQ(log.Count("MapData twins rooms contains same id room, id:1 "), 1);
    // Of the ids 1, 2, 1, 3 the first two are registered. Looking up room 3 by id therefore fails
    // although the list holds it.
    EXPECT_EQ(map->roomDic.size(), 2u);
    EXPECT_FALSE(map->roomDic.count(3)) << "rooms after the repeat stay out";
    EXPECT_EQ(map->rooms.size(), 4u);
    EXPECT_EQ(map->rooms[3]->GetSpawn(), map->spawns[0]) << "but are still initialised";
}

TEST_F(MapDataTest, ARepeatedPointIdKeepsTheFirstPoint) {
    LogCapture log;
    auto map = map_test::ReadFields(R"("spawns": [{"name": "s", "points": [{"id": 7, "pos": [1, 0, 0]},
                                                                            {"id": 7, "pos": [2, 0, 0]}]}])", "dup");
    ASSERT_TRUE(map);
    EXPECT_EQ(log.Count("MapData dup spawn s contains same id point, id:7"), 1);
    // The later point with x = 2 must not replace the first one in the lookup.
    EXPECT_EQ(map->spawns[0]->GetPoint(7)->pos.x, 1);
}

TEST_F(MapDataTest, FieldsOfTheWrongKindAreNamedAndKeepTheirDefaults) {
    struct Case {
        // The JSON members put inside the map object, and a fragment expected in the single error
        // they cause.
        const char* fields;
        const char* names;
    };
    // The fragments carry the full route to the bad value, list positions included. 1.5 is refused
    // as an id and not cut to 1, and 3.5e38 lies just above the largest float, about 3.4e38.
    const Case cases[] = {
        {R"("sceneName": 5)", "fields.sceneName is not a string"},
        {R"("rooms": {"id": 1})", "fields.rooms is not a list"},
        {R"("rooms": [3])", "fields.rooms[0] is not an object"},
        {R"("rooms": [{"id": 1.5}])", "fields.rooms[0].id is not a 32-bit integer"},
        {R"("rooms": [{"paths": [{"path": [{"sp": [1, 2]}]}]}])",
         "fields.rooms[0].paths[0].path[0].sp is not an [x, y, z] list"},
        {R"("rooms": [{"paths": [{"path": [{"ctrlPs": [[1, 2, 3], "x"]}]}]}])",
         "fields.rooms[0].paths[0].path[0].ctrlPs[1] is not an [x, y, z] list"},
        {R"("spawns": [{"points": [{"blindageGroup": [1, "2"]}]}])",
         "fields.spawns[0].points[0].blindageGroup[1] is not a 32-bit"},
        {R"("spawns": [{"points": [{"cameraSet": {"cameraRot": [1, 2]}}]}])",
         "fields.spawns[0].points[0].cameraSet.cameraRot is not Euler"},
        // Numbers beyond the float range read as infinities: refused by name.
        {R"("rooms": [{"paths": [{"path": [{"dist": 1e39}]}]}])",
         "fields.rooms[0].paths[0].path[0].dist is not finite"},
        {R"("rooms": [{"paths": [{"totalDist": -1e39}]}])", "fields.rooms[0].paths[0].totalDist is not finite"},
        {R"("rooms": [{"paths": [{"path": [{"sp": [0, 1e39, 0]}]}]}])",
         "fields.rooms[0].paths[0].path[0].sp is not finite"},
        {R"("rooms": [{"paths": [{"path": [{"ctrlPs": [[1, 2, 3], [1e39, 0, 0]]}]}]}])",
         "fields.rooms[0].paths[0].path[0].ctrlPs[1] is not finite"},
        {R"("rooms": [{"pos": [[1e300, 0, 0]]}])", "fields.rooms[0].pos[0] is not finite"},
        {R"("spawns": [{"points": [{"rotation": 3.5e38}]}])", "fields.spawns[0].points[0].rotation is not finite"},
        {R"("spawns": [{"points": [{"cameraSet": {"cameraPos": [0, 0, -1e39]}}]}])",
         "fields.spawns[0].points[0].cameraSet.cameraPos is not finite"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto map = map_test::ReadFields(c.fields, "bad");
        // A bad field costs its own value but not the map.
        ASSERT_TRUE(map) << c.fields;
        // Exactly one error: a bad value must not set off follow-up messages from the records
        // around it.
        ASSERT_EQ(log.Errors().size(), 1u) << c.fields;
        EXPECT_NE(log.Errors()[0].find(c.names), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("[MapData] bad: "), std::string::npos) << log.Errors()[0];
    }
    LogCapture quiet;
    // The bad "spawn" falls back to 0, and the paths that come after it are still read.
    auto map = map_test::ReadFields(R"("rooms": [{"id": 4, "spawn": "x", "paths": [{"id": 9, "totalDist": 2}]}])");
    EXPECT_EQ(map->rooms[0]->spawn, 0);
    EXPECT_EQ(map->rooms[0]->paths[0]->id, 9) << "the rest of the record is read";
}

TEST_F(MapDataTest, AnOverlongListIsRefused) {
    std::string points;
    // The loop includes 100000 itself and so writes 100001 entries, one more than the limit.
    for (int i = 0; i <= 100000; ++i) points += (i ? ",0" : "0");
    LogCapture log;
    auto map = map_test::ReadFields(R"("spawns": [{"name": "s", "points": [{"blindageGroup": [)" + points + "]}]}]");
    ASSERT_TRUE(map);
    EXPECT_EQ(log.Count("more than 100000; it is left empty"), 1);
    // The list is refused as a whole, not cut to the first 100000 entries, and ends up like a
    // group that was not given.
    EXPECT_FALSE(map->spawns[0]->points[0]->blindageGroup);
}

TEST_F(MapDataTest, StartEntersARoomAndClearsTheVisits) {
    auto map = map_test::Read(map_test::kWalkMap);
    // All rooms are marked first, so the marks checked below prove that Start clears them.
    for (auto& room : map->rooms) room->Visit(true);
    // The argument is a position in the room list, not a room id.
    map->Start(1);
    EXPECT_EQ(map->CurrentRoom(), map->rooms[1]);
    EXPECT_FALSE(map->rooms[0]->IsVisited());
    EXPECT_TRUE(map->rooms[1]->IsVisited());
    EXPECT_FALSE(map->rooms[2]->IsVisited());

    LogCapture log;
    // 3 is one past the last index. An explicit -1 is refused too, so it does not stand for a
    // random choice, and both log the same message as a map without rooms.
    map->Start(3);
    map->Start(-1);
    EXPECT_EQ(log.Count("mapdata room count is 0!"), 2);
    EXPECT_EQ(map->CurrentRoom(), map->rooms[1]) << "an index outside the rooms changes nothing";
    EXPECT_TRUE(map->rooms[1]->IsVisited());

    std::set<int32_t> seen;
    // Without an argument the room is drawn at random. With even odds, the chance that one given
    // room is missing after 60 draws is (2/3)^60, about 3e-11, so the check is stable in practice.
    for (int i = 0; i < 60; ++i) {
        map->Start();
        ASSERT_TRUE(map->CurrentRoom());
        seen.insert(map->CurrentRoom()->id);
        int visited = 0;
        // A bool adds 0 or 1, which counts the visited rooms; just the new starting room may be
        // marked.
        for (auto& room : map->rooms) visited += room->IsVisited();
        EXPECT_EQ(visited, 1);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{10, 20, 30})) << "every room can be the first";

    auto empty = map_test::ReadFields(R"("rooms": [])");
    log.Clear();
    empty->Start();
    EXPECT_EQ(log.Count("mapdata room count is 0!"), 1);
    // With no room to enter, the current room stays null, so callers have to be ready for that
    // after Start.
    EXPECT_EQ(empty->CurrentRoom(), nullptr);
}

TEST_F(MapDataTest, MoveNextWalksThePathsAndNotesARoomVisitedAgain) {
    auto map = map_test::Read(map_test::kWalkMap);
    LogCapture log;
    map->Start(0);
    EXPECT_EQ(map->MoveNext(), map->rooms[1]);
    // After the move the current path is the one that led here. It belongs to the room just left,
    // not to the one entered.
    EXPECT_EQ(map->CurrentRoomPath(), map->rooms[0]->paths[0]);
    EXPECT_EQ(map->MoveNext(), map->rooms[2]);
    // All levels are checked, not errors alone: moving to rooms not yet visited logs nothing.
    EXPECT_TRUE(log.All().empty());
    EXPECT_EQ(map->MoveNext(), map->rooms[0]) << "a visited room is still entered";
    EXPECT_EQ(log.Count("mapdata movenext move to visited room!, room_id:10"), 1);
    // Entering a visited room is noted below the error level, since a map may lead in a circle.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(map->CurrentRoomPath(), map->rooms[2]->paths[0]);
}

TEST_F(MapDataTest, MoveNextChoosesAmongThePathsAtRandom) {
    auto map = map_test::ReadFields(R"("spawns": [{"name": "s"}], "rooms": [
        {"id": 1, "paths": [{"id": 2}, {"id": 3}]}, {"id": 2}, {"id": 3}])");
    std::set<int32_t> reached;
    for (int i = 0; i < 40; ++i) {
        // Rooms 2 and 3 have no paths, so each round must begin again in room 1. With even odds,
        // one of the two is missed in 40 rounds with a chance of about 2e-12.
        map->Start(0);
        reached.insert(map->MoveNext()->id);
    }
    EXPECT_EQ(reached, (std::set<int32_t>{2, 3}));
}

TEST_F(MapDataTest, AWalkThatCannotGoOnEndsWithAnErrorAndNoRoom) {
    struct Case {
        const char* what;
        const char* rooms;
        const char* error;
    };
    const Case cases[] = {
        {"a room without paths", R"([{"id": 1}])", "mapdata movenext room has no path!, room_id:1"},
        {"a path to an unknown room", R"([{"id": 1, "paths": [{"id": 8}]}])",
         "mapdata movenext path leads to no room!, room_id:8, from:1"},
    };
    for (const Case& c : cases) {
        auto map = map_test::ReadFields(std::string(R"("spawns": [{"name": "s"}], "rooms": )") + c.rooms);
        map->Start(0);
        // Opened after loading and Start, so the counts below come from MoveNext alone.
        LogCapture log;
        EXPECT_EQ(map->MoveNext(), nullptr) << c.what;
        EXPECT_EQ(log.Count(c.error), 1) << c.what;
        // The failed move drops the current room. That is why the second call reports a missing
        // room and not the first error again; Start is needed to go on.
        EXPECT_EQ(map->CurrentRoom(), nullptr) << c.what;
        log.Clear();
        EXPECT_EQ(map->MoveNext(), nullptr) << c.what;
        EXPECT_EQ(log.Count("mapdata movenext without a current room, call Start first!"), 1) << c.what;
    }
}

TEST_F(MapDataTest, TheCheckReportsEachProblemOnce) {
    // The scene fields set in the loop below appear at the end of each expected message.
    const char* suffix = ", scene_name:B1, scene_path:Scenes/B1";
    struct Case {
        const char* what;
        std::string fields;
        // Compared with the whole logged text, so a change in the wording of a message must be
        // made here too.
        std::string error;  // empty: no problem
    };
    const std::string covers = R"("blindages": [{"name": "crate", "hierarchy": "Level/crate"}], )";
    // The rest of this map is valid: there is a cover for index 0, and room 1 uses spawn group 0
    // by default. Whatever is reported comes from the point passed in.
    auto spawn = [&](const char* point) {
        return covers + R"("spawns": [{"name": "front", "points": [)" + point + R"(]}], "rooms": [{"id": 1}])";
    };
    // A sound path of one segment, 4 long with a matching total, so a case using it can fail for
    // another reason alone.
    const std::string line = R"("totalDist": 4, "path": [{"sp": [0, 0, 0], "dist": 4}, {"sp": [4, 0, 0]}])";
    // The path leads to room 1, which exists, so the destination check stays quiet and just the
    // inside of the path is judged.
    auto path = [&](const char* inside) {  // one room with one path back to itself
        return covers + R"("spawns": [{"name": "s"}], "rooms": [{"id": 1, "paths": [{"id": 1, )" + inside + "}]}]";
    };
    // Each faulty map breaks a single rule. In the two cases with a segment of 0 or -1 the total
    // still equals the sum (5 + 0 and 6 - 1 both give 5), so the length is reported but not the
    // total. 8.000001 is one float step from 8 and passes, while 9 against 4 + 4 does not. The
    // last point's dist is left out, as no segment starts there.
    const Case cases[] = {
        {"1203 without a cover", spawn(R"({"id": 1203})"),
         std::string("MapData has error mappoint, spwan_name:front, point_id: 1203") + suffix},
        {"305 with a cover", spawn(R"({"id": 305, "blindage": 0})"),
         std::string("MapData has error mappoint, spwan_name:front, point_id: 305") + suffix},
        {"1203 with a cover", spawn(R"({"id": 1203, "blindage": 0})"), ""},
        {"305 without a cover", spawn(R"({"id": 305})"), ""},
        {"a path to no room",
         covers + R"("spawns": [{"name": "s"}], "rooms": [{"id": 1, "paths": [{"id": 4, )" + line + "}]}]",
         std::string("MapData dont contain this room, room_id:4, from: 1") + suffix},
        // Paths the mover cannot follow.
        {"a path without points", path(R"("path": [])"),
         std::string("MapData path has no start point, room_id:1, to:1, points:0") + suffix},
        {"three control points",
         path(
             R"("totalDist": 5, "path": [{"sp": [0, 0, 0], "dist": 5, "ctrlPs": [[1, 0, 0], [2, 0, 0], [3, 0, 0]]}, {"sp": [5, 0, 0]}])"),
         std::string("MapData path segment has more than 2 control points, room_id:1, to:1, point:0, count:3") +
             suffix},
        {"a segment without length",
         path(
             R"("totalDist": 5, "path": [{"sp": [0, 0, 0], "dist": 5}, {"sp": [5, 0, 0], "dist": 0}, {"sp": [6, 0, 0]}])"),
         std::string("MapData path segment has no length, room_id:1, to:1, point:1, dist:0.000000") + suffix},
        {"a negative segment",
         path(
             R"("totalDist": 5, "path": [{"sp": [0, 0, 0], "dist": 6}, {"sp": [5, 0, 0], "dist": -1}, {"sp": [6, 0, 0]}])"),
         std::string("MapData path segment has no length, room_id:1, to:1, point:1, dist:-1.000000") + suffix},
        {"a total that is not the sum",
         path(
             R"("totalDist": 9, "path": [{"sp": [0, 0, 0], "dist": 4}, {"sp": [4, 0, 0], "dist": 4}, {"sp": [8, 0, 0]}])"),
         std::string(
             "MapData path totalDist is not the sum of its dist, room_id:1, to:1, totalDist:9.000000, sum:8.000000") +
             suffix},
        {"a total within rounding",
         path(
             R"("totalDist": 8.000001, "path": [{"sp": [0, 0, 0], "dist": 4}, {"sp": [4, 0, 0], "dist": 4}, {"sp": [8, 0, 0]}])"),
         ""},
        {"a cover 99",
         covers + R"("spawns": [{"name": "s", "points": [{"id": 5, "cover": 99}]}], "rooms": [{"id": 1}])",
         std::string("MapData value out of range, field:spawns[0].points[0].cover, value:99, range:0..2") + suffix},
        {"a point type -7", covers + R"("spawns": [{"name": "s"}], "rooms": [{"id": 1, "gate": {"type": -7}}])",
         std::string("MapData value out of range, field:rooms[0].gate.type, value:-7, range:0..2") + suffix},
        {"a path type 42",
         path(R"("totalDist": 4, "path": [{"sp": [0, 0, 0], "dist": 4}, {"sp": [4, 0, 0], "type": 42}])"),
         std::string("MapData value out of range, field:rooms[0].paths[0].path[1].type, value:42, range:0..2") +
             suffix},
        {"a durability 2",
         R"("blindages": [{"name": "crate", "durability": 2}], "spawns": [{"name": "s"}], "rooms": [{"id": 1}])",
         std::string("MapData value out of range, field:blindages[0].durability, value:2, range:0..1") + suffix},
        {"a room without its spawn group",
         covers + R"("spawns": [{"name": "s"}], "rooms": [{"id": 1}, {"id": 2, "spawn": 1}])",
         std::string("MapData room has no spawn group, room_id:2, spawn:1") + suffix},
        {"points that belong to no room",
         covers + R"("spawns": [{"name": "s"}, {"name": "lost", "points": [{"id": 2}]}], "rooms": [{"id": 1}])",
         std::string("MapData spawn points belong to no room, spwan_name:lost") + suffix},
    };
    for (const Case& c : cases) {
        auto map = map_test::ReadFields(R"("sceneName": "B1", "scenePath": "Scenes/B1", )" + c.fields);
        ASSERT_TRUE(map) << c.what;
        // Opened after the load, so messages from reading the JSON are not counted as findings of
        // the check.
        LogCapture log;
        // CheckMapData returns the number of problems found; the log has to agree with it.
        EXPECT_EQ(map->CheckMapData(), c.error.empty() ? 0 : 1) << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(log.Errors().empty()) << c.what << ": " << log.Errors().front();
        } else {
            ASSERT_EQ(log.Errors().size(), 1u) << c.what;
            // Equality, not a search for a fragment: the ids, positions and numbers in the message
            // are checked as well.
            EXPECT_EQ(log.Errors()[0], c.error) << c.what;
        }
    }
}

TEST_F(MapDataTest, TheCheckFindsCoversMissingFromTheLoadedBattleScene) {
    auto map = map_test::Read(map_test::kWalkMap);
    LogCapture log;
    EXPECT_EQ(map->CheckMapData(), 0) << "the scene is not loaded: its objects are not checked";
    // The name equals the map's sceneName, which is what makes the check look for the cover
    // objects from here on.
    engine::SceneManager::CreateScene("Battle01");
    auto level = engine::GameObject::Create("Level");
    auto group = engine::GameObject::Create("Covers", &level->transform());
    // Just the crate is created under Level/Covers. The wall named by the map is left out and
    // becomes the one problem.
    auto crate = engine::GameObject::Create("crate", &group->transform());
    EXPECT_EQ(map->CheckMapData(), 1);
    // The log covers both calls of the check, so this also shows that the first one reported
    // nothing.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "MapData blindage object not found, blindage:wall, hierarchy:Level/Covers/wall, "
                               "scene_name:Battle01, scene_path:Scenes/Battle01");
    // The object is found although it was created after the map was read, so the link is not fixed
    // at load time.
    EXPECT_EQ(map->blindages[0]->GetObject(), crate.get());
    EXPECT_EQ(map->blindages[1]->GetObject(), nullptr);
}

TEST_F(MapDataTest, EntityHierarchyFindsSceneObjectsByIndex) {
    auto map = map_test::ReadFields(R"("spawns": [{"name": "s", "points": [{"id": 1, "entityHierarchy": ["Enemies/a", "nowhere/b"]}]}])");
    // Created after the load: the path text is looked up in the scene when asked for, not when the
    // map is read.
    auto enemies = engine::GameObject::Create("Enemies");
    auto a = engine::GameObject::Create("a", &enemies->transform());
    const MapPoint& p = *map->spawns[0]->GetPoint(1);
    EXPECT_EQ(p.GetEntityHierarchyByIdx(0), a.get());
    // A valid index whose object does not exist gives null, the same result as an index outside
    // the list below; a caller cannot tell them apart.
    EXPECT_EQ(p.GetEntityHierarchyByIdx(1), nullptr);
    EXPECT_EQ(p.GetEntityHierarchyByIdx(2), nullptr);
    EXPECT_EQ(p.GetEntityHierarchyByIdx(-1), nullptr);
}

TEST_F(MapDataTest, PointsAddedOrRemovedAfterLoadingKeepTheIndexOfTheLoad) {
    auto map = map_test::Read(map_test::kWalkMap);
    MapSpawn& front = *map->spawns[0];
    auto extra = std::make_shared<MapPoint>();
    extra->id = 77;
    // AddPoint and RemovePoint change the list, but GetPoint goes through an index built at load
    // time. The list then holds 1203 and 77, while the lookup still knows 305 and not 77.
    front.AddPoint(extra);
    front.RemovePoint(305);
    ASSERT_EQ(front.points.size(), 2u);
    EXPECT_EQ(front.points[1], extra);
    EXPECT_EQ(front.GetPoint(77), nullptr);
    EXPECT_NE(front.GetPoint(305), nullptr);
}

// A plain TEST without the fixture, since the evaluation is pure arithmetic on the points passed
// in.
TEST(MapDataBezier, EvaluatesAtKnownPoints) {
    struct Case {
        std::vector<glm::vec3> points;
        float t;
        glm::vec3 expected;
    };
    // Two points give a straight line, three a quadratic and four a cubic curve; the first and
    // last are the ends, those between pull the curve without lying on it.
    const std::vector<glm::vec3> line{{0, 0, 0}, {10, 2, -4}};
    const std::vector<glm::vec3> quad{{0, 0, 0}, {5, 0, 10}, {10, 0, 0}};
    const std::vector<glm::vec3> cubic{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    // The quadratic at 0.25 has the weights 0.5625, 0.375 and 0.0625, so x = 0.375 * 5 + 0.0625 *
    // 10 = 2.5 and z = 0.375 * 10 = 3.75. At t = 2 the line runs on past its end to twice the last
    // point.
    const Case cases[] = {
        {line, 0, {0, 0, 0}},       {line, 0.25f, {2.5f, 0.5f, -1}}, {line, 1, {10, 2, -4}},
        {line, 2, {20, 4, -8}},  // t is not clamped
        {quad, 0, {0, 0, 0}},       {quad, 0.5f, {5, 0, 5}},         {quad, 0.25f, {2.5f, 0, 3.75f}},
        {quad, 1, {10, 0, 0}},      {cubic, 0, {0, 0, 0}},           {cubic, 0.5f, {5, 0, 7.5f}},
        {cubic, 0.25f, {1.5625f, 0, 5.625f}}, {cubic, 1, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto [p, found] = MapDataBezier::BezierOrder(c.points, c.t);
        EXPECT_TRUE(found);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f) << c.points.size() << " points at t=" << c.t;
    }
    // Counts just outside the supported two to four points, and none at all. The zero vector
    // returned with false is no usable position, so a caller has to look at the flag before using
    // the point.
    for (size_t n : {0u, 1u, 5u}) {
        const std::vector<glm::vec3> points(n, glm::vec3(1, 2, 3));
        const auto [p, found] = MapDataBezier::BezierOrder(points, 0.5f);
        EXPECT_FALSE(found) << n;
        EXPECT_EQ(p, glm::vec3(0)) << n;
    }
}

}  // namespace
