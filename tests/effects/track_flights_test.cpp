// Each trajectory kind flown with fixed frame steps: its path against the
// kind's formulas, its hit (when and where the hit effect shows), the bullet
// back in its pool and the trajectory back in the trajectory pool.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects/tracks/bullet_track_lua_delegate.h"
#include "effects/tracks/bullet_track_parbola_no_lock.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "lua/lua_env.h"
#include "scripting/lua_table_delegate.h"
#include "tracks_fixture.h"

namespace {

using Id = BulletTrackCache::CacheID;
using TrackPtr = std::shared_ptr<IBulletTrack>;
constexpr float kDt = effects_test::TracksTest::kDt;
// Start and target share a height and lie 10 units apart along z. The path formulas below have
// that 10 and the direction (0,0,1) written into them, so moving either point means changing them
// too.
const glm::vec3 kStart(0, 1, 0);
const glm::vec3 kTarget(0, 1, 10);
constexpr int kMaxFrames = 1000;

// What a flight's configuration builds and what its callbacks report.
struct Stage {
    lua::LuaEnv* env = nullptr;
    engine::GameObject* target = nullptr;  // an object standing at kTarget
    // Held here so that the test can compare the very same objects after the list has returned
    // them to their pools.
    std::vector<TrackPtr> entries{};       // a sequence's entries
    std::vector<int32_t> traceStarts{};
    // The callbacks capture the Stage by reference, so it has to outlive the flight; the test
    // keeps it as a local for its whole body.
    std::vector<std::pair<int32_t, glm::vec3>> arrivals{};
};

// Configuration and checks are stored as functions because the parameters are built before a test
// body runs, when neither the Lua environment nor the target object exists. They get both through
// the Stage.
struct Flight {
    std::string name;
    Id kind;
    std::function<void(Stage&, IBulletTrack&)> configure;
    // The bullet's position after frame n, checked on every frame before the hit.
    std::function<glm::vec3(int n)> path;
    int hitFrame = -1;  // the frame the hit effect shows on; -1: the flight ends without one
    glm::vec3 hitAt{0};
    bool scriptEnds = false;  // no hit presentation: the script ends the bullet once its flight is over
    // Runs after each step, also in the frames between the hit and the bullet's return to its
    // pool, so its expectations must hold there as well. afterwards runs once the bullet is
    // pooled.
    std::function<void(Stage&, Bullet&, int n)> eachFrame{};
    std::function<void(Stage&, Bullet&)> afterwards{};
};

// GoogleTest finds this by argument lookup and prints the name in place of a dump of the struct's
// bytes.
void PrintTo(const Flight& f, std::ostream* os) { *os << f.name; }

// Distance flown after n frames at (speed + elapsed time × acceleration).
float Travel(int n, float speed, float acc) { return n * kDt * speed + acc * kDt * kDt * n * (n + 1) / 2; }

// Frames count from 1, as in the test loop. If the condition is not met below kMaxFrames the
// result is -1, the same value a Flight uses for no hit.
int FirstFrame(const std::function<bool(int)>& reached) {
    for (int n = 1; n < kMaxFrames; ++n)
        if (reached(n)) return n;
    return -1;
}

// Where the segment a -> b enters the box (a outside it), or nothing.
std::optional<glm::vec3> Entry(const glm::vec3& a, const glm::vec3& b, const glm::vec3& center, const glm::vec3& size) {
    // lo and hi bound the part of the segment, as fractions from 0 to 1, that lies between the box
    // faces of the axes handled so far. Each axis can only narrow it, and once lo passes hi the
    // segment misses the box. From z = 5.7 to 5.8 against a face at 5.75, lo becomes 0.5.
    float lo = 0, hi = 1;
    const glm::vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        const float min = center[i] - size[i] / 2, max = center[i] + size[i] / 2;
        // A segment parallel to these faces would divide by nearly zero. It is either outside them
        // for its whole length, which rules out a hit, or puts no limit on lo and hi.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < min || a[i] > max) return std::nullopt;
            continue;
        }
        float t1 = (min - a[i]) / d[i], t2 = (max - a[i]) / d[i];
        // Moving in the negative direction meets the max face first, so the two fractions are put
        // in order before they narrow the range.
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return std::nullopt;
    }
    // lo stays at 0 when a already lies within the box, which is not an entry.
    if (lo <= 0) return std::nullopt;
    return a + d * lo;
}

// A shot that hit-tests last frame's step: it strikes the box one frame after crossing into it.
Flight Strikes(Flight f, const glm::vec3& center, const glm::vec3& size) {
    for (int n = 1; n < kMaxFrames; ++n) {
        // path is defined from frame 1 on, so the first segment has to begin at kStart.
        if (auto at = Entry(n == 1 ? kStart : f.path(n - 1), f.path(n), center, size)) {
            f.hitFrame = n + 1;
            f.hitAt = *at;
            return f;
        }
    }
    // Without a crossing hitFrame keeps its -1, and the test then expects a flight that shows no
    // hit effect.
    return f;
}

// Travel raises the speed before each step, so frame k covers (4 + 2k/64) / 64 units; adding these
// up gives its n(n+1)/2 term. The cap of 10 is the distance to the target.
glm::vec3 FlyToTargetPath(int n) { return kStart + glm::vec3(0, 0, std::min(Travel(n, 4, 2), 10.0f)); }
const int kFlyToTargetArrival = FirstFrame([](int n) { return 10 - Travel(n, 4, 2) <= 0.5f; });

// Shared by the single flight and the sequence, so both can use the same path and arrival frame.
// The point (99,99,99) lies far off the path: a flight that steered by it and not by the target's
// transform would fail the path check at once.
void ConfigureFlyToTarget(Stage& s, IBulletTrack& t) {
    static_cast<BulletTrackFlyToTarget&>(t).InitWith(&s.target->transform(), glm::vec3(99), 0.5f, 4, 2,
                                                    [&s](int32_t gid, glm::vec3 at) { s.arrivals.emplace_back(gid, at); });
}

// The curving shot by its rule: face the target, turn aside by a yaw that shrinks
// with the distance left (init 30°, at most 20°), step ahead.
std::vector<glm::vec3> CurvePath() {
    // The start is stored at index 0, so that path[n] is the position after frame n.
    std::vector<glm::vec3> path{kStart};
    glm::vec3 p = kStart;
    for (int n = 1; n < kMaxFrames; ++n) {
        const glm::vec3 f = glm::normalize(kTarget - p);
        const float distance = glm::length(kTarget - p);
        // At the full distance of 10 the 30° are clamped to 20°. The clamp stops mattering below
        // about 6.7 units: at 5 units the yaw is 30 · 0.5 = 15°.
        const float yaw = glm::radians(std::clamp(30 * std::min(distance / 10, 1.0f) * 1, -20.0f, 20.0f));
        // Rotation about the vertical axis. The term along that axis is missing because start and
        // target have the same height, which keeps f horizontal. At the start f is (0,0,1) and the
        // cross product is (1,0,0), so the shot swings towards positive x.
        const glm::vec3 turned = std::cos(yaw) * f + std::sin(yaw) * glm::cross(glm::vec3(0, 1, 0), f);
        // The step is cut to the distance left so that the shot does not pass the target.
        p += turned * std::min(6 * kDt, distance);
        path.push_back(p);
    }
    return path;
}

// The script adds up dt and moves 3 units per second along z. At 1/64 s per frame it reaches 0.5 s
// on frame 32, bombs at its own position 1.5 units from the start and sets done, which keeps it
// from bombing twice. Comparing with true makes CanRemove return false, not nil, before that.
const char* kLuaTrack = R"(
    local t = {time = 0}
    function t.Start(bullet, effect) t.bullet = bullet; t.withEffect = effect ~= nil end
    function t.Update(dt)
        t.time = t.time + dt
        local p = t.bullet.transform.position
        t.bullet.transform.position = Vector3(p.x, p.y, p.z + 3 * dt)
        if t.time >= 0.5 and not t.done then
            t.done = true
            t.bullet:Bomb(t.bullet.transform.position)
        end
    end
    function t.CanRemove() return t.done == true end
    return t
)";

std::vector<Flight> Flights() {
    std::vector<Flight> flights;

    Flight fly{"FlyToTarget", Id::BulletTrackFlyToTarget, ConfigureFlyToTarget, FlyToTargetPath};
    fly.hitFrame = kFlyToTargetArrival;
    fly.hitAt = kTarget;
    // The arrival callback must have come exactly once, and with the target's position, although
    // the bullet stops short of it by up to the hit range.
    fly.afterwards = [](Stage& s, Bullet&) {
        ASSERT_EQ(s.arrivals.size(), 1u);
        EXPECT_EQ(s.arrivals[0].second, kTarget);
    };
    flights.push_back(fly);

    // Start (0,1,0) to (6,0,8) in 1 s: 10 units across, vertical speed (0 - 1 + 4.9) / 1.
    Flight arc{"ParbolaNoLock", Id::BulletTrackParbolaNoLock,
               [](Stage& s, IBulletTrack& t) {
                   static_cast<BulletTrackParbolaNoLock&>(t).InitWith(
                       glm::vec3(6, 0, 8), 9.8f, 1,
                       [&s](int32_t gid, glm::vec3 at) { s.arrivals.emplace_back(gid, at); });
               },
               [](int n) {
                   // At t = 1 the height is 1 + 3.9 - 4.9 = 0, the height of the destination.
                   const float t = n * kDt;
                   return glm::vec3(6 * t, 1 + 3.9f * t - 4.9f * t * t, 8 * t);
               }};
    arc.hitFrame = 64;  // the first update at which 1 s has passed
    arc.hitAt = glm::vec3(6, 0, 8);
    flights.push_back(arc);

    Flight aim{"AimToPoint", Id::BulletTrackAimToPoint,
               [](Stage&, IBulletTrack& t) { static_cast<BulletTrackAimToPoint&>(t).InitWith(1, kTarget, 5, 8, 4); },
               [](int n) { return kStart + glm::vec3(0, 0, Travel(n, 8, 4)); }};
    // The near face is at z = 6 - 0.25 = 5.75. Travel gives about 5.64 after frame 39 and 5.80
    // after frame 40, so the hit shows on frame 41 at (0,1,5.75). The test body builds the same
    // wall, and the two have to be changed together.
    flights.push_back(Strikes(aim, glm::vec3(0, 1, 6), glm::vec3(2, 2, 0.5f)));

    // Through (0,0,8) at 1 s (8 units at speed 8), then on down to the floor.
    Flight lob{"AimToPointParbola", Id::BulletTrackAimToPointParbola,
               [](Stage&, IBulletTrack& t) {
                   static_cast<BulletTrackAimToPointParbola&>(t).InitWith(1, glm::vec3(0, 0, 8), 9.8f, 5, 8);
               },
               [](int n) {
                   const float t = n * kDt;
                   return glm::vec3(0, 1 + 3.9f * t - 4.9f * t * t, 8 * t);
               }};
    // The floor's top is at y = -1 + 0.25 = -0.75. The shot falls to it after about 1.116 s, near
    // z = 8.9, which lies within frame 72, so the hit is expected on frame 73. The test body
    // repeats this box too.
    flights.push_back(Strikes(lob, glm::vec3(0, -1, 10), glm::vec3(4, 0.5f, 30)));

    // Static because the path function is called long after this function has returned, and the
    // lambda uses the vector without capturing it.
    static const std::vector<glm::vec3> curve = CurvePath();
    Flight bend{"AimToPointCurve", Id::BulletTrackAimToPointCurve,
                [](Stage& s, IBulletTrack& t) {
                    static_cast<BulletTrackAimToPointCurve&>(t).InitWith(1, kTarget, 1, 5, 6, 30, 20,
                                                                         &s.target->transform(), 0, 0, 0);
                },
                [](int n) { return curve[size_t(n)]; }};
    // The box is the collider the test puts on the target itself, one unit wide and centred on
    // kTarget.
    flights.push_back(Strikes(bend, kTarget, glm::vec3(1)));

    Flight line{"LineLinkToTarget", Id::BulletTrackLineLinkToTarget,
                [](Stage& s, IBulletTrack& t) {
                    static_cast<BulletTrackLineLinkToTarget&>(t).InitWith(
                        nullptr, kStart, &s.target->transform(), glm::vec3(99), 0.5f,
                        [&s](int32_t gid) { s.arrivals.emplace_back(gid, glm::vec3(0)); });
                },
                [](int) { return kStart; }};
    line.hitFrame = 32;
    line.hitAt = kTarget;  // on the target itself
    // The bullet stays at the start while its line already spans to the target in the first frame,
    // and both ends must hold until the bullet is pooled.
    line.eachFrame = [](Stage&, Bullet& b, int) {
        auto* renderer = b.GetFlyEffect()->GetComponent<engine::LineRenderer>();
        ASSERT_EQ(renderer->positionCount(), 2);
        EXPECT_EQ(renderer->GetPosition(0), kStart);
        EXPECT_EQ(renderer->GetPosition(1), kTarget);
    };
    line.afterwards = [](Stage& s, Bullet&) { EXPECT_EQ(s.arrivals.size(), 1u); };
    flights.push_back(line);

    Flight tail{"KeepTail", Id::BulletTrackKeepTail,
                [](Stage&, IBulletTrack& t) { static_cast<BulletTrackKeepTail&>(t).InitWith(0.25f); },
                [](int) { return kStart; }};
    tail.scriptEnds = true;
    // The keep time of 0.25 s equals 16 frames exactly. After frame 16 it stands at zero, which
    // does not count as run out, so the parts appear one frame later.
    tail.eachFrame = [](Stage&, Bullet& b, int n) {
        // Hidden until the keep time has dropped below zero (frame 17 of 1/64 s).
        EXPECT_EQ(effects_test::TracksTest::Part(b, "tail")->activeSelf(), n >= 17) << n;
        EXPECT_EQ(effects_test::TracksTest::Part(b, "glow")->activeSelf(), n >= 17) << n;
    };
    flights.push_back(tail);

    // A homing flight, then the tail kept for 0.25 s after the hit.
    Flight serial{"SerialList", Id::BulletTrackSerialList,
                  [](Stage& s, IBulletTrack& t) {
                      auto& list = static_cast<BulletTrackSerialList&>(t);
                      // The callback receives the index of an entry as it starts, which records
                      // the order in which the list runs them.
                      list.InitWith([&s](int32_t index) { s.traceStarts.push_back(index); });
                      s.entries = {BulletTrackCache::Instance().Get(Id::BulletTrackFlyToTarget),
                                   BulletTrackCache::Instance().Get(Id::BulletTrackKeepTail)};
                      ConfigureFlyToTarget(s, *s.entries[0]);
                      static_cast<BulletTrackKeepTail&>(*s.entries[1]).InitWith(0.25f);
                      for (const auto& entry : s.entries) list.AddTrack(entry);
                  },
                  FlyToTargetPath};
    serial.hitFrame = kFlyToTargetArrival;
    serial.hitAt = kTarget;
    serial.eachFrame = [](Stage& s, Bullet&, int n) {
        // The second entry starts in the same frame in which the first arrives, so both indices
        // are expected from the arrival frame on, with no idle frame between.
        const std::vector<int32_t> started = n < kFlyToTargetArrival ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 1};
        EXPECT_EQ(s.traceStarts, started) << n;
    };
    serial.afterwards = [](Stage& s, Bullet&) {
        // Destroying the list has put the entries on top of their own stacks, so a Get of each
        // kind returns that same object.
        EXPECT_EQ(BulletTrackCache::Instance().Get(Id::BulletTrackFlyToTarget), s.entries[0]);
        EXPECT_EQ(BulletTrackCache::Instance().Get(Id::BulletTrackKeepTail), s.entries[1]);
    };
    flights.push_back(serial);

    Flight lua{"LuaDelegate", Id::BulletTrackLuaDelegate,
               [](Stage& s, IBulletTrack& t) {
                   auto table = s.env->DoString<lua::LuaTable>(kLuaTrack);
                   // ASSERT leaves just this lambda. The test goes on with an unconfigured
                   // trajectory, but is already marked as failed.
                   ASSERT_TRUE(table.ok) << table.error;
                   auto d = std::make_shared<LuaTableDelegate>();
                   d->Bind(table.value);
                   static_cast<BulletTrackLuaDelegate&>(t).InitWith(d);
               },
               [](int n) { return kStart + glm::vec3(0, 0, 3 * n * kDt); }};
    lua.hitFrame = 32;
    lua.hitAt = kStart + glm::vec3(0, 0, 1.5f);
    flights.push_back(lua);
    return flights;
}

class TrackFlights : public effects_test::TracksTest, public ::testing::WithParamInterface<Flight> {
protected:
    // A fixture member outlives the locals of the test body, so the trajectory and its Lua
    // delegate can let go of their table while the environment still exists.
    lua::LuaEnv env;
};

void ExpectNear(const glm::vec3& got, const glm::vec3& want, float tolerance, const std::string& what) {
    EXPECT_LT(glm::length(got - want), tolerance)
        << what << ": (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x << ", " << want.y << ", "
        << want.z << ")";
}

TEST_P(TrackFlights, FliesItsPathHitsAndReturnsToThePool) {
    const Flight& f = GetParam();
    Stage stage{&env, engine::GameObject::Create("target").get()};
    stage.target->transform().SetPosition(kTarget);
    // The boxes of the struck shots (none overlaps another kind's path).
    if (f.kind == Id::BulletTrackAimToPoint) Box("wall", glm::vec3(0, 1, 6), glm::vec3(2, 2, 0.5f), "Untagged", true);
    if (f.kind == Id::BulletTrackAimToPointParbola) Box("floor", glm::vec3(0, -1, 10), glm::vec3(4, 0.5f, 30), "DecalAble");
    // This shot needs the target itself to be solid and to accept hits, whereas the other struck
    // shots meet separate boxes.
    if (f.kind == Id::BulletTrackAimToPointCurve) {
        stage.target->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1));
        stage.target->AddComponent<BulletDestructible>();
    }

    TrackPtr track = Pool().Get(f.kind);
    ASSERT_NE(track, nullptr);
    f.configure(stage, *track);
    Bullet* b = Fire(track, kStart);
    ASSERT_NE(b, nullptr);
    const int32_t gid = b->gid;
    Effect* hit = b->GetHiEffect();
    int hitFrame = -1;
    glm::vec3 hitAt(0);
    int n = 0;
    while (n < kMaxFrames && !InPool(*b, gid)) {
        // Read before the step, because the step may end the flight. The move made in that last
        // step is then still compared with the path.
        const bool flying = !track->CanRemove();
        Step();
        ++n;
        // Just the first frame with the effect showing counts, as it stays on for later frames.
        if (hitFrame < 0 && hit->gameObject()->activeSelf()) {
            hitFrame = n;
            hitAt = hit->transform()->position();
        }
        // From the hit frame on the position is no longer compared, since a struck or arrived
        // bullet does not follow the formula any further.
        if (flying && (f.hitFrame < 0 || n < f.hitFrame))
            ExpectNear(b->transform()->position(), f.path(n), 2e-3f, "frame " + std::to_string(n));
        if (f.eachFrame) f.eachFrame(stage, *b, n);
        if (f.scriptEnds && track->CanRemove() && !b->hitOver()) b->Die();
    }
    // Stops here if the loop ran out of frames, because the pool checks below assume that the
    // bullet has let go of its trajectory.
    ASSERT_TRUE(InPool(*b, gid)) << "still flying after " << n << " frames";
    EXPECT_EQ(hitFrame, f.hitFrame);
    if (f.hitFrame >= 0) ExpectNear(hitAt, f.hitAt, 2e-3f, "hit effect");
    if (f.afterwards) f.afterwards(stage, *b);
    EXPECT_EQ(Pool().Get(f.kind), track) << "a second Get hands back the same trajectory";
    // front() is evaluated just when the check fails, so it is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// Flight's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, TrackFlights, ::testing::ValuesIn(Flights()),
                         [](const ::testing::TestParamInfo<Flight>& info) { return info.param.name; });

}  // namespace
