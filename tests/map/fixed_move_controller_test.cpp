// The path mover: a whole map walked room by room from a script, with the
// callbacks in order at the times the distances and speeds give; pause, stop
// and manual steps; curves, slopes and the edges of a path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "lua/lua_env.h"
#include "map/fixed_move_controller.h"
#include "map/map_data_bezier.h"
#include "map_fixture.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

// Drives a FixedMoveController in frames of 0.1 seconds and checks where it stands, which
// callbacks it has fired and what it has logged. A typical case sets speeds and callbacks, hands a
// path to Move, advances the engine with Frames and reads the position back from the transform. At
// speed 2 a frame covers 0.2 units, and the expected frame counts follow from that. Some paths
// come from the loaded walk map, others are built by hand with Path. The mover carries state from
// one Move to the next, so the order of calls within a test matters.
constexpr float kFrame = 0.1f;

// gtest builds a new fixture for each test, so settings on the mover do not leak between tests.
// They do persist between the cases of a loop inside one test.
class MoverTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        map_ = map_test::Read(map_test::kWalkMap);
        ASSERT_TRUE(map_);
        go_ = engine::GameObject::Create("unit");
        mover_ = go_->AddComponent<FixedMoveController>();
        mover_->speed = 2;
        // The odd 0.1 keeps the threshold between two frames. At speed 2 the distance left drops
        // from 3.2 to 3.0, so float rounding cannot shift the near-end event by a frame.
        mover_->rollDistance = 3.1f;
    }
    void TearDown() override {
        // The object is released before the base class takes its part down; mover_ must not be
        // used after this.
        go_.reset();
        EngineTest::TearDown();
    }
    // Path points from (position, dist) pairs.
    static MapPath Path(std::vector<std::pair<glm::vec3, float>> points) {
        // A point's dist is the length of the segment that starts at it, so the last point of a
        // path normally has 0.
        MapPath path;
        for (auto& [sp, dist] : points) {
            auto p = std::make_shared<MapPathPoint>();
            p->sp = sp;
            p->dist = dist;
            path.push_back(p);
        }
        return path;
    }
    glm::vec3 Position() const { return go_->transform().position(); }
    // Moves and counts the frames until arrival (at most `limit`).
    int FramesToArrive(const MapPath& path, float total, int limit = 1000) {
        bool arrived = false;
        mover_->Move(path, total, [&] { arrived = true; });
        int frames = 0;
        // The limit turns a path that does not arrive into a returned count of `limit` instead of
        // an endless loop. An arrival inside Move itself gives 0.
        while (!arrived && frames < limit) {
            Frames(1, kFrame);
            ++frames;
        }
        return frames;
    }

    std::shared_ptr<MapData> map_;
    std::shared_ptr<engine::GameObject> go_;
    // Not owned: the component belongs to go_ and lives as long as it does.
    FixedMoveController* mover_ = nullptr;
};

TEST_F(MoverTest, AScriptWalksTheWholeMapRoomByRoom) {
    lua::LuaEnv env;
    env.SetGlobal("map", map_);
    env.SetGlobal("mover", mover_);
    // MoveNext has to come before CurrentRoomPath, which then returns the path just taken out of
    // the previous room. The arrival callback calls walk again, so the next Move starts inside the
    // callback of the last one; coming back to room 10 ends the chain.
    auto r = env.DoString(R"(
        events = {}
        local function note(what) events[#events + 1] = string.format("%.2f %s", Time.time, what) end
        mover.onPassPointCallBack = function(kind) note("pass " .. kind) end
        mover.onNearEndCallBack = function() note("near") end
        local function walk()
            local room = map:MoveNext()
            note("room " .. room.id)
            -- the path that led here is the one to walk
            local path = map:CurrentRoomPath()
            local last = room.id == 10
            mover:Move(path.path, path.totalDist, function()
                local p = mover.transform.position
                note(string.format("arrive %.3f,%.3f,%.3f", p.x, p.y, p.z))
                if not last then walk() end
            end)
        end
        map:Start(0)
        note("start " .. map:CurrentRoom().id)
        walk()
    )");
    ASSERT_TRUE(r.ok) << r.error;
    testing_support::LogCapture log;
    // 16 seconds, one more than the last expected arrival, so a surplus event would show up in the
    // list.
    Frames(160, kFrame);
    const auto events = env.GetGlobal<std::vector<std::string>>("events");
    // The paths are 10, 6 and 16 long: 10 / 2 + 6 / 3 + 16 / 2 = 5 + 2 + 8 = 15 seconds. The first
    // "near" comes at 3.50, when 7 units are covered and 3.0 are left; a frame earlier 3.2 were
    // left, still more than 3.1.
    const std::vector<std::string> expected = {
        "0.00 start 10",  "0.00 room 20",
        "0.00 pass 0",                          // leaving A as the move starts
        "2.00 pass 1",                          // B after 4 at 2 per second
        "3.50 near",                            // 3.1 before C
        "5.00 arrive 10.000,0.000,0.000",       // C after 6 more
        "5.00 room 30",   "5.00 pass 0",
        "6.00 near",                            // the segment to D runs at D's speed 3
        "7.00 arrive 10.000,0.000,6.000",
        "7.00 room 10",                         // back to the first room
        "7.00 pass 1",    "12.00 pass 0", "13.50 near",
        "15.00 arrive 0.000,0.000,0.000",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(log.Count("mapdata movenext move to visited room!, room_id:10"), 1);
    EXPECT_TRUE(mover_->reached());
    EXPECT_FLOAT_EQ(mover_->GetLeftPathLen(), 0) << "the whole path is behind";
}

TEST_F(MoverTest, PauseAndStopKeepThePositionAndDelayTheArrival) {
    const MapPath& path = map_->rooms[0]->paths[0]->path;
    int arrivals = 0;
    mover_->Move(path, 10, [&] { ++arrivals; });
    Frames(10, kFrame);
    EXPECT_NEAR(Position().x, 2.0f, 1e-4f);
    mover_->Pause();
    // Paused time must not be caught up later: after Resume, ten frames add just 2 units.
    Frames(10, kFrame);
    EXPECT_NEAR(Position().x, 2.0f, 1e-4f) << "paused";
    mover_->Resume();
    Frames(10, kFrame);
    EXPECT_NEAR(Position().x, 4.0f, 1e-4f);
    mover_->Stop();
    Frames(5, kFrame);
    EXPECT_NEAR(Position().x, 4.0f, 1e-4f) << "stopped";
    // Step moves the mover even while it is stopped, and leaves it stopped.
    mover_->Step(0.5f);  // driven by hand: 1 unit at 2 per second
    EXPECT_NEAR(Position().x, 5.0f, 1e-4f);
    mover_->Continue();
    // 5 units remain at 0.2 a frame, so 24 frames end one short of the arrival.
    Frames(24, kFrame);
    EXPECT_EQ(arrivals, 0);
    Frames(1, kFrame);
    EXPECT_EQ(arrivals, 1) << "the last 5 units take 25 frames";
    EXPECT_LT(glm::distance(Position(), glm::vec3(10, 0, 0)), 0.01f);
    // Further frames after the end must not fire the arrival callback again.
    Frames(5, kFrame);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MoverTest, APathWithNothingToFollowArrivesAtOnce) {
    struct Case {
        const char* what;
        std::optional<MapPath> line;
        glm::vec3 at;
    };
    // Without a point the object keeps the position it was given, (7, 0, 7); a single point places
    // it there.
    const Case cases[] = {
        {"no path", std::nullopt, {7, 0, 7}},
        {"an empty path", MapPath{}, {7, 0, 7}},
        {"one point", Path({{{3, 1, 2}, 0}}), {3, 1, 2}},
    };
    for (const Case& c : cases) {
        // The real walk leaves progress behind, so a Move that failed to replace it would show up
        // in GetLeftPathLen below.
        mover_->Move(map_->rooms[0]->paths[0]->path, 10, nullptr);
        Frames(5, kFrame);  // part of a real path walked: something was ahead
        ASSERT_GT(mover_->GetLeftPathLen(), 0) << c.what;
        go_->transform().SetPosition({7, 0, 7});
        int arrivals = 0;
        mover_->Move(c.line, 10, [&] { ++arrivals; });
        // Checked before any frame runs: the callback has to fire inside Move.
        EXPECT_EQ(arrivals, 1) << c.what;
        EXPECT_TRUE(mover_->reached()) << c.what;
        Frames(3, kFrame);
        EXPECT_EQ(arrivals, 1) << c.what;
        EXPECT_EQ(Position(), c.at) << c.what;
        if (!c.line || c.line->empty()) {
            EXPECT_EQ(mover_->GetLeftPathLen(), 0) << c.what << ": nothing ahead";
        }
    }
    testing_support::LogCapture log;
    int arrivals = 0;
    // A null entry is logged, yet the arrival still fires, so a script waiting for it goes on.
    mover_->Move(MapPath{nullptr}, 1, [&] { ++arrivals; });
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(log.Count("the path holds an empty point"), 1);
}

TEST_F(MoverTest, LeftPathLengthRunsFromAHundredToNothingOnEveryPath) {
    const MapPath& a = map_->rooms[0]->paths[0]->path;
    const MapPath& c = map_->rooms[2]->paths[0]->path;
    for (int round = 0; round < 2; ++round) {
        // GetLeftPathLen is a percentage of the total. After 20 frames 4 of 10 units are covered,
        // which leaves 6 / 10 = 60.
        mover_->Move(a, 10, nullptr);
        EXPECT_FLOAT_EQ(mover_->GetLeftPathLen(), 100) << round;
        Frames(20, kFrame);  // at B: 6 of 10 ahead
        EXPECT_NEAR(mover_->GetLeftPathLen(), 60, 1e-3f) << round;
        Frames(30, kFrame);
        EXPECT_NEAR(mover_->GetLeftPathLen(), 0, 1e-3f) << round;
        mover_->Move(c, 16, nullptr);  // no Reset between the paths
        EXPECT_FLOAT_EQ(mover_->GetLeftPathLen(), 100) << round;
        // 16 units at 0.2 a frame take 80 frames.
        Frames(80, kFrame);
        EXPECT_NEAR(mover_->GetLeftPathLen(), 0, 1e-3f) << round;
    }
    // A total of 0 would be the divisor of the percentage, so the result has to be a plain 0.
    mover_->Move(a, 0, nullptr);
    EXPECT_EQ(mover_->GetLeftPathLen(), 0) << "no total length: nothing to measure";
}

TEST_F(MoverTest, ASegmentFollowsItsBezierCurve) {
    // 14.933 includes the climb of 2; measured flat the curve is about 14.79 long.
    MapPath path = Path({{{0, 0, 0}, 14.933f}, {{10, 2, 0}, 0}});  // dist: the arc length
    path[0]->ctrlPs = {{5, 0, 10}};
    mover_->speed = 5;
    bool arrived = false;
    mover_->Move(path, 14.933f, [&] { arrived = true; });
    const std::vector<glm::vec3> curve{{0, 0, 0}, {5, 0, 10}, {10, 2, 0}};
    float farthest = 0;
    // 14.933 / 0.5 gives 30 frames; the bound of 40 ends the loop if the arrival is missed.
    for (int i = 0; i < 40 && !arrived; ++i) {
        Frames(1, kFrame);
        float nearest = 1e9f;
        // The distance to the curve is taken as the smallest over 1001 samples. They lie about
        // 0.02 apart at most, well below the tolerance of 0.1.
        for (int s = 0; s <= 1000; ++s) {
            const float t = float(s) / 1000;
            auto [p, found] = MapDataBezier::BezierOrder(curve, t);
            // BezierOrder would give y = 2 * t * t here, 0.5 at the middle, while the mover's
            // height there is 1.
            p.y = 2 * t;  // height changes linearly
            nearest = std::min(nearest, glm::distance(p, Position()));
        }
        farthest = std::max(farthest, nearest);
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(farthest, 0.1f) << "every step lands within a fifth of a step (0.5) of the curve";
    EXPECT_LT(glm::distance(Position(), glm::vec3(10, 2, 0)), 0.01f);
}

TEST_F(MoverTest, SegmentEdges) {
    {  // no length: the end point at once, straight, not along the curve
        MapPath path = Path({{{0, 0, 0}, 0}, {{4, 0, 0}, 0}});
        path[0]->ctrlPs = {{2, 0, 8}};
        mover_->Move(path, 4, nullptr);
        Frames(3, kFrame);
        EXPECT_NEAR(glm::distance(Position(), glm::vec3(0.6f, 0, 0)), 0, 1e-4f);
    }
    {  // three control points: no curve point, the mover stays
        MapPath path = Path({{{0, 0, 0}, 4}, {{4, 0, 0}, 0}});
        // With both ends this makes five points, a count for which BezierOrder finds nothing.
        path[0]->ctrlPs = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
        bool arrived = false;
        mover_->Move(path, 4, [&] { arrived = true; });
        // 20 frames cover the whole length of 4, so a mover that did move would have arrived.
        Frames(20, kFrame);
        EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
        EXPECT_FALSE(arrived);
    }
    {  // the speed of the point ending a segment wins over the mover's own
        MapPath path = Path({{{0, 0, 0}, 6}, {{6, 0, 0}, 0}});
        path[1]->speed = 3;
        // 6 units at speed 3 take 20 frames; at 100 a single frame would do.
        mover_->speed = 100;
        EXPECT_EQ(FramesToArrive(path, 6), 20);
    }
}

TEST_F(MoverTest, NearEndFiresOnceOnTheLastSegmentOnly) {
    // The first segment passes within 1 of the end point; the last starts 5.1 from it.
    MapPath path = Path({{{0, 0, 0}, 10}, {{10, 0, 0}, 5.1f}, {{5, 0, 1}, 0}});
    // A check by straight distance alone would fire on the first segment, which runs through (5,
    // 0, 0). The first 10 units take 50 frames, and frame 51 leaves 5.1 - 0.2 = 4.9, inside the 5.
    mover_->rollDistance = 5;
    std::vector<int> nearFrames;
    int frame = 0;
    mover_->onNearEndCallBack = [&] { nearFrames.push_back(frame); };
    bool arrived = false;
    mover_->Move(path, 15.1f, [&] { arrived = true; });
    while (!arrived && frame < 200) {
        // Counted up before the frame runs, so the callback records the frame it fires in.
        ++frame;
        Frames(1, kFrame);
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(nearFrames, std::vector<int>{51}) << "the first frame of the last segment";
    EXPECT_FALSE(mover_->roll) << "cleared on arrival";
}

TEST_F(MoverTest, APathLeftAfterItsNearEndSilencesTheNextOneUntilAnArrival) {
    int nears = 0;
    mover_->onNearEndCallBack = [&] { ++nears; };
    mover_->rollDistance = 5;
    mover_->Move(Path({{{0, 0, 0}, 6}, {{6, 0, 0}, 0}}), 6, nullptr);
    // After 2 units 4 are left. The threshold was crossed at frame 6, with 4.8 left, and the later
    // frames must not report it again.
    Frames(10, kFrame);  // within 5 of the end: told once
    EXPECT_EQ(nears, 1);
    mover_->Move(Path({{{0, 0, 0}, 6}, {{0, 0, 6}, 0}}), 6, nullptr);  // abandoned before its end
    // 30 frames finish the 6 units, so the path does arrive, and that arrival clears the mark for
    // the next one.
    Frames(40, kFrame);
    EXPECT_EQ(nears, 1) << "still marked from the abandoned path";
    EXPECT_TRUE(mover_->reached());
    mover_->Move(Path({{{0, 0, 0}, 6}, {{-6, 0, 0}, 0}}), 6, nullptr);
    Frames(40, kFrame);
    EXPECT_EQ(nears, 2) << "the arrival cleared the mark";
}

// Each step first turns the heading level, then pitches toward the slope, both
// by at most turnSpeed x time: the body leans by the slope or by that much.
TEST_F(MoverTest, TheBodyPitchesWithTheSlopeExceptInAVehicle) {
    struct Case {
        bool vehicle;
        float turnSpeed;
        float pitch;  // degrees, nose up
    };
    // The slope is atan(30 / 40) = 36.87 degrees. A step of 0.1 seconds allows 40 degrees at 400,
    // enough for the full slope, but 20 at 200. A vehicle stays level.
    const Case cases[] = {{false, 400, 36.8699f}, {false, 200, 20}, {true, 400, 0}};
    for (const Case& c : cases) {
        // Back to no rotation, so the lean of the previous case does not carry over.
        go_->transform().SetRotation(glm::quat(1, 0, 0, 0));
        mover_->isVehicleCtrl = c.vehicle;
        mover_->turnSpeed = c.turnSpeed;
        mover_->Move(Path({{{0, 0, 0}, 50}, {{0, 30, 40}, 0}}), 50, nullptr);  // 3 up for 4 ahead
        Frames(10, kFrame);
        const float radians = glm::radians(c.pitch);
        const glm::vec3 expected(0, std::sin(radians), std::cos(radians));
        EXPECT_NEAR(glm::distance(go_->transform().forward(), expected), 0, 1e-4f) << c.vehicle << " " << c.turnSpeed;
        // The vehicle climbs as well; just its body stays level.
        EXPECT_GT(Position().y, 0);
    }
}

TEST_F(MoverTest, TurningIsLimitedToTheTurnSpeed) {
    mover_->turnSpeed = 90;
    mover_->Move(Path({{{0, 0, 0}, 50}, {{-50, 0, 0}, 0}}), 50, nullptr);  // a quarter turn to the left
    Frames(1, kFrame);
    // 90 degrees a second is 9 a frame. Euler angles are read as 0 to 360, so a left turn of 9
    // appears as 351.
    EXPECT_NEAR(go_->transform().eulerAngles().y, 360 - 9, 0.01f);
    Frames(9, kFrame);
    EXPECT_NEAR(go_->transform().eulerAngles().y, 270, 0.01f);
    // The heading must hold at 270 and not swing past the course.
    Frames(5, kFrame);
    EXPECT_NEAR(go_->transform().eulerAngles().y, 270, 0.01f);
}

TEST_F(MoverTest, APassCallbackMayResetTheMover) {
    // The first pass is reported as the move starts, so Reset runs while the mover is still at
    // work on that path. It must not go on to move the object afterwards.
    mover_->onPassPointCallBack = [&](int32_t) { mover_->Reset(); };
    mover_->Move(map_->rooms[0]->paths[0]->path, 10, nullptr);
    Frames(5, kFrame);
    EXPECT_FALSE(mover_->started());
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
}

}  // namespace

namespace {

TEST_F(MoverTest, NumbersThatAreNotFiniteNeverReachThePosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // Applied to the first point of an otherwise valid path, so the spoiled number is the sole
        // reason for refusal.
        std::function<void(MapPathPoint&)> spoil;
    } cases[] = {
        {"a point at NaN", [&](MapPathPoint& p) { p.sp.x = nan; }},
        {"a control point at infinity",
         [&](MapPathPoint& p) {
             p.ctrlPs = {{1, 0, 0}, {inf, 0, 0}};
         }},
        {"a NaN length", [&](MapPathPoint& p) { p.dist = nan; }},
        {"an infinite speed", [&](MapPathPoint& p) { p.speed = inf; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapPath path = Path({{{0, 0, 0}, 5}, {{5, 0, 0}, 0}});
        c.spoil(*path[0]);
        go_->transform().SetPosition({7, 0, 7});
        testing_support::LogCapture log;
        int arrivals = 0;
        mover_->Move(path, 5, [&] { ++arrivals; });
        // Frames after the refusal would reveal a mover that still follows the path.
        Frames(5, kFrame);
        EXPECT_EQ(log.Count("path point 0 holds a number that is not finite; nothing to follow"), 1);
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(Position(), glm::vec3(7, 0, 7));
    }
    // A total that is not finite is replaced by the path's own length.
    testing_support::LogCapture log;
    // Unlike a bad point, a bad total does not stop the move: the 100 below is measured against
    // the sum of 4.
    mover_->Move(Path({{{0, 0, 0}, 4}, {{4, 0, 0}, 0}}), nan, nullptr);
    EXPECT_EQ(log.Count("totalDist NaN is not finite; the sum of the points' dist (4) is used"), 1)
        << log.Errors().front();
    EXPECT_FLOAT_EQ(mover_->GetLeftPathLen(), 100);
    mover_->Step(nan);
    EXPECT_EQ(log.Count("a step of NaN is not finite; the mover stays"), 1);
    // Move had already put the object on the start point, away from (7, 0, 7), and the refused
    // step leaves it there.
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
    EXPECT_TRUE(std::isfinite(go_->transform().rotation().w));

    // Finite points too far apart for a float to measure: no course to turn along, no step to take.
    go_->transform().SetRotation(glm::quat(1, 0, 0, 0));
    // The square of 1e38 is far beyond the float maximum of about 3.4e38, so a computed length
    // becomes infinite and a direction divided by it is useless.
    MapPath far = Path({{{0, 0, 0}, 0}, {{1e38f, 1, 0}, 0}});  // no length: the far end at once
    far[1]->speed = -5;                                        // backwards, away from the point
    mover_->Move(far, 5, nullptr);
    Frames(5, kFrame);
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
    const glm::quat r = go_->transform().rotation();
    // A NaN can sit in one component alone, so all four are checked.
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w));
}

}  // namespace
