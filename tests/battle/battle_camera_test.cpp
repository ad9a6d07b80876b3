// The battle camera: a pose taken at once or reached after its time on the
// tween, and following a target with critically damped smoothing, a delay and
// a capped turning rate.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle_camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/motion.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

constexpr float kFrame = 0.125f;  // exact in binary: delays end on a frame

// camera_ and battle_ are plain pointers to components of go_, so they are valid only until
// TearDown resets it. target_ stays null except in the test that follows a unit.
class BattleCameraTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The Camera goes on first, so it is already there when the BattleCamera is added; the
        // first test expects cam to be this one.
        go_ = engine::GameObject::Create("BattleCamera");
        camera_ = go_->AddComponent<engine::Camera>();
        battle_ = go_->AddComponent<BattleCamera>();
    }
    void TearDown() override {
        // The camera's object is released before the target it was given, and both before the base
        // fixture is torn down.
        go_.reset();
        target_.reset();
        EngineTest::TearDown();
    }
    // Takes Euler angles in degrees and hands SetCameraData a quaternion; the Lua test below
    // passes the angles themselves as a Vector3.
    static MapPoint::SetCamera Pose(glm::vec3 pos, glm::vec3 euler) {
        MapPoint::SetCamera s;
        s.SetCameraData(pos, engine::Transform::EulerToQuat(euler));
        return s;
    }
    engine::Transform& Cam() const { return go_->transform(); }
    std::shared_ptr<engine::GameObject> go_, target_;
    engine::Camera* camera_ = nullptr;
    BattleCamera* battle_ = nullptr;
};

TEST_F(BattleCameraTest, SetPlacesTheCameraAtThePoseAtOnce) {
    EXPECT_EQ(battle_->cam.get(), camera_) << "the camera of its object";
    battle_->Set(Pose({1, 2, 3}, {10, 20, 0}));
    EXPECT_EQ(Cam().position(), glm::vec3(1, 2, 3));
    // Rotations are compared by the angle between them, because the conversions round and q and -q
    // are the same rotation.
    EXPECT_LT(engine::motion::Angle(Cam().rotation(), engine::Transform::EulerToQuat({10, 20, 0})), 0.01f);
    EXPECT_EQ(battle_->cameraPos, glm::vec3(1, 2, 3));
}

TEST_F(BattleCameraTest, MoveReachesThePoseAfterItsTimeTheShortWayRound) {
    battle_->Set(Pose({0, 0, 0}, {0, 350, 0}));
    battle_->Move(Pose({8, 4, 0}, {30, 10, 0}), 1.0f);
    Frames(4, kFrame);  // half way, evenly (the tween's default easing is linear)
    EXPECT_NEAR(glm::distance(Cam().position(), glm::vec3(4, 2, 0)), 0, 1e-4f);
    // The short way from 350 to 10 is 20 degrees, so half of it ends at 360, which must read as
    // about 0; a reading of 359.9999 would fail here.
    EXPECT_NEAR(Cam().eulerAngles().y, 0, 1e-3f) << "350 to 10 through 0, not through 180";
    EXPECT_NEAR(Cam().eulerAngles().x, 15, 1e-3f);
    EXPECT_EQ(battle_->cameraPos, glm::vec3(0)) << "cameraPos follows on completion";
    EXPECT_TRUE(battle_->moving());
    Frames(4, kFrame);
    EXPECT_EQ(Cam().position(), glm::vec3(8, 4, 0));
    EXPECT_LT(engine::motion::Angle(Cam().rotation(), engine::Transform::EulerToQuat({30, 10, 0})), 0.01f);
    EXPECT_EQ(battle_->cameraPos, glm::vec3(8, 4, 0));
    EXPECT_FALSE(battle_->moving());
    // Two frames past the end show that nothing goes on moving the camera.
    Frames(2, kFrame);
    EXPECT_EQ(Cam().position(), glm::vec3(8, 4, 0));
}

TEST_F(BattleCameraTest, APlacementEndsARunningMove) {
    battle_->Move(Pose({8, 0, 0}, {0, 0, 0}), 1.0f);
    Frames(2, kFrame);
    // The first move is a quarter done, at x = 2. If it kept running beside this one, it would be
    // at x = 6 after the next four frames.
    battle_->Move(Pose({0, 0, 8}, {0, 0, 0}), 0.5f);
    Frames(4, kFrame);
    EXPECT_EQ(Cam().position(), glm::vec3(0, 0, 8)) << "the newer move wins";
    battle_->Move(Pose({5, 5, 5}, {0, 0, 0}), 1.0f);
    Frames(1, kFrame);
    battle_->Set(Pose({-1, 0, 0}, {0, 0, 0}));
    // Eight frames are a full second, enough for the interrupted one-second move to reach (5, 5,
    // 5) if Set had left it running.
    Frames(8, kFrame);
    EXPECT_EQ(Cam().position(), glm::vec3(-1, 0, 0));
}

TEST_F(BattleCameraTest, FollowingSmoothsThePositionAfterTheDelay) {
    target_ = engine::GameObject::Create("unit");
    target_->transform().SetPosition({0, 0, 10});
    // A yaw of 90 turns local +Z into world +X, so the offset (0, 1.8, -2.6) becomes (-2.6, 1.8,
    // 0); adding the unit's position gives the goal used below.
    target_->transform().SetEulerAngles({0, 90, 0});  // facing +X
    battle_->SetTarget(&target_->transform());
    battle_->followDelay = 1.0f;
    battle_->Follow(true);
    // Seven frames make 0.875 s, short of the delay; the eighth makes exactly 1.0 s, and the
    // camera already moves on that frame.
    Frames(7, kFrame);
    EXPECT_EQ(Cam().position(), glm::vec3(0)) << "still during the delay";
    Frames(1, kFrame);
    EXPECT_NE(Cam().position(), glm::vec3(0)) << "the delay is over";

    // Goal: the offset (0, 1.8, -2.6) in the target's space, behind it along -X.
    const glm::vec3 goal(-2.6f, 1.8f, 10);
    const glm::vec3 start(0);
    // From rest, a critically damped spring: x(t) = goal + (start - goal)(1 + wt)e^(-wt), w = 2 / smoothTime.
    battle_->followDelay = 0;
    // The curve below begins at rest, so following is started anew, without a delay, after a frame
    // that has already moved the camera.
    battle_->Follow(true);
    go_->transform().SetPosition(start);
    float t = 0;
    float worst = 0;
    glm::quat before = Cam().rotation();
    for (int i = 0; i < 16; ++i) {
        Frames(1, kFrame);
        t += kFrame;
        // With the default smoothTime of 0.5, w is 4. After one frame wt is 0.5 and (1 +
        // 0.5)e^(-0.5) is about 0.91, so the camera has covered some 9% of the way.
        const float w = 2.0f / battle_->smoothTime;
        const glm::vec3 expected = goal + (start - goal) * (1 + w * t) * std::exp(-w * t);
        worst = std::max(worst, glm::distance(Cam().position(), expected));
        // The turn of each single frame is held to the cap, with a little slack for rounding.
        EXPECT_LE(engine::motion::Angle(before, Cam().rotation()), battle_->angleSpeed * kFrame + 1e-3f);
        before = Cam().rotation();
        // While following, cameraPos keeps up on every frame, whereas during a Move it waits for
        // the end.
        EXPECT_EQ(battle_->cameraPos, Cam().position());
    }
    EXPECT_LT(worst, 0.05f) << "the smoothing follows the spring";
    // Ten more seconds let both the spring and the capped turn settle before the final pose is
    // checked.
    Frames(80, kFrame);
    EXPECT_LT(glm::distance(Cam().position(), goal), 1e-3f);
    const glm::vec3 look = target_->transform().TransformPoint(battle_->lookatOffset);  // (17, 0, 10)
    EXPECT_LT(glm::distance(look, glm::vec3(17, 0, 10)), 1e-4f);
    const glm::quat wanted = engine::motion::LookRotation(look - goal);
    EXPECT_LT(engine::motion::Angle(Cam().rotation(), wanted), 0.01f) << "looking at the look-at point";

    battle_->Follow(false);
    // The unit jumps far away, so even one more frame of following would pull the camera off the
    // goal by more than the tolerance.
    target_->transform().SetPosition({50, 0, 0});
    Frames(4, kFrame);
    EXPECT_LT(glm::distance(Cam().position(), goal), 1e-3f) << "not following";
}

// No frame runs here: the script checks only what Set, Move, Follow and the assignments change at
// once, read back through the Lua bindings.
TEST_F(BattleCameraTest, ScriptsPlaceAndFollow) {
    lua::LuaEnv env;
    env.SetGlobal("battle", battle_);
    auto r = env.DoString<bool>(R"(
        local pose = MapPoint.SetCamera()
        pose:SetCameraData(Vector3(1, 2, 3), Vector3(0, 90, 0))
        battle:Set(pose)
        local placed = battle.cameraPos.x == 1 and battle.cameraPos.z == 3
        battle:Move(pose, 0.5)
        local unit = GameObject("unit")
        battle.target = unit.transform
        battle.smoothTime = 0.25
        battle:Follow(true)
        return placed and battle.follow and battle.target == unit.transform and battle.cam ~= nil
    )");
    EXPECT_TRUE(r.ok && r.value) << r.error;
}

}  // namespace

namespace {

// In Lua 0/0 is NaN and math.huge is infinity. A refused assignment raises no script error, so
// r.ok stays true and the log message is the sign of it; one bad component refuses the whole
// vector.
TEST_F(BattleCameraTest, ScriptsCannotGiveTheCameraNumbersThatAreNotFinite) {
    lua::LuaEnv env;
    env.SetGlobal("cam", battle_);
    const char* assignments[] = {"cam.smoothTime = 0/0",
                                 "cam.angleSpeed = math.huge",
                                 "cam.followDelay = -math.huge",
                                 "cam.playerOffset = Vector3(0, 0/0, 0)",
                                 "cam.lookatOffset = Vector3(math.huge, 0, 0)",
                                 "cam.cameraPos = Vector3(0, 0, 0/0)"};
    for (const char* a : assignments) {
        // A new capture for each assignment, so the count of 1 belongs to that assignment alone.
        testing_support::LogCapture log;
        auto r = env.DoString(a);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(log.Count("a value that is not finite is refused; the field keeps its value"), 1) << a;
    }
    // These are the defaults, still in place after the refused assignments.
    EXPECT_FLOAT_EQ(battle_->smoothTime, 0.5f);
    EXPECT_EQ(battle_->playerOffset, glm::vec3(0, 1.8f, -2.6f));
    auto r = env.DoString("cam.smoothTime = 0.25 cam.maxSpeed = math.huge");
    ASSERT_TRUE(r.ok) << r.error;
    // A refusal does not lock the field: a finite value is still taken afterwards.
    EXPECT_FLOAT_EQ(battle_->smoothTime, 0.25f);
}

}  // namespace
