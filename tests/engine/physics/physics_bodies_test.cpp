// Trigger contacts in frame order, the layer matrix on contacts, rigid bodies:
// impulses, forces, gravity, kinematic bodies, determinism at fixed steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

using engine::Collider;
using engine::ForceMode;
using engine::GameObject;
using engine::Physics;
using engine::Rigidbody;
using engine::SphereCollider;
using glm::vec3;

// Notes trigger contacts and the frame phases around them.
class ContactLog : public engine::Component {
public:
    // The vector is borrowed and must outlive the component. Logs on several objects can share one
    // vector, which is what makes the order between objects visible.
    explicit ContactLog(std::vector<std::string>* j) : j_(j) {}
    void FixedUpdate() override { j_->push_back(name() + ".FixedUpdate"); }
    void Update() override { j_->push_back(name() + ".Update"); }
    // The receiver comes first and the other party last, so "zone.Enter bullet" means that zone
    // was told about bullet.
    void OnTriggerEnter(Collider* other) override { j_->push_back(name() + ".Enter " + other->name()); }
    void OnTriggerStay(Collider* other) override { j_->push_back(name() + ".Stay " + other->name()); }
    void OnTriggerExit(Collider* other) override { j_->push_back(name() + ".Exit " + other->name()); }

private:
    std::vector<std::string>* j_;
};

class PhysicsBodies : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Matches the 0.02 that most tests pass to Step, so that such a frame holds exactly one
        // fixed step.
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    // Builds a named object with a sphere collider and, if asked, a ContactLog. There is no
    // Rigidbody, so tests move the object through its transform. The default sphere is 1 across:
    // centres 0.5 apart overlap, centres 5 apart do not.
    SphereCollider* Sphere(const std::string& name, vec3 at, bool trigger, bool log) {
        auto go = GameObject::Create(name);
        go->transform().SetPosition(at);
        if (log) go->AddComponent<ContactLog>(&j);
        auto* s = go->AddComponent<SphereCollider>();
        s->SetIsTrigger(trigger);
        return s;
    }
};

TEST_F(PhysicsBodies, TriggerEnterStayExitAfterTheFixedStep) {
    auto* zone = Sphere("zone", {0, 0, 0}, true, true);
    auto* bullet = Sphere("bullet", {5, 0, 0}, false, true);
    (void)zone;
    engine::Engine::Step(0.02f);
    // The exact list pins two orders: within a phase zone comes before bullet, and FixedUpdate of
    // both objects comes before any Update. Contacts must later appear between these two phases.
    EXPECT_EQ(j, (std::vector<std::string>{"zone.FixedUpdate", "bullet.FixedUpdate", "zone.Update", "bullet.Update"}));
    j.clear();
    bullet->transform()->SetPosition({0.5f, 0, 0});  // overlapping from the next step
    engine::Engine::Step(0.02f);
    EXPECT_EQ(j, (std::vector<std::string>{"zone.FixedUpdate", "bullet.FixedUpdate", "zone.Enter bullet",
                                           "bullet.Enter zone", "zone.Update", "bullet.Update"}));
    j.clear();
    engine::Engine::Step(0.02f);
    // An overlap that lasts turns from Enter into Stay on the second step; Enter is not repeated.
    EXPECT_EQ(j, (std::vector<std::string>{"zone.FixedUpdate", "bullet.FixedUpdate", "zone.Stay bullet",
                                           "bullet.Stay zone", "zone.Update", "bullet.Update"}));
    j.clear();
    // Moving the bullet away calls nothing by itself. Exit is reported by the next step, which
    // finds the overlap gone.
    bullet->transform()->SetPosition({5, 0, 0});
    engine::Engine::Step(0.02f);
    EXPECT_EQ(j, (std::vector<std::string>{"zone.FixedUpdate", "bullet.FixedUpdate", "zone.Exit bullet",
                                           "bullet.Exit zone", "zone.Update", "bullet.Update"}));
    j.clear();
    engine::Engine::Step(0.02f);
    // The four lines are FixedUpdate and Update of the two objects, so Exit came once and no Stay
    // follows it.
    EXPECT_EQ(j.size(), 4u);  // nothing more
}

TEST_F(PhysicsBodies, OneStepPerFixedStepAndNoneInShortFrames) {
    Sphere("zone", {0, 0, 0}, true, false);
    Sphere("b", {0.2f, 0, 0}, false, true);
    // 0.05 s: two fixed steps of 0.02 (the rest carries over).
    engine::Engine::Step(0.05f);
    // Contacts advance per fixed step, not per frame: the first step gives Enter, the second
    // already gives Stay, and a single Update closes the frame. The zone carries no log, so only
    // lines from b appear.
    EXPECT_EQ(j, (std::vector<std::string>{"b.FixedUpdate", "b.Enter zone", "b.FixedUpdate", "b.Stay zone",
                                           "b.Update"}));
    j.clear();
    // The earlier frame left 0.05 - 0.04 = 0.01, and 0.005 more stays below the 0.02 a step needs.
    engine::Engine::Step(0.005f);  // budget 0.015: no step, no contact
    EXPECT_EQ(j, (std::vector<std::string>{"b.Update"}));
}

TEST_F(PhysicsBodies, IgnoredLayersMakeNoContacts) {
    Physics::IgnoreLayerCollision(8, 9);
    auto* zone = Sphere("zone", {0, 0, 0}, true, true);
    auto* other = Sphere("other", {0.2f, 0, 0}, false, true);
    // The layers are set before the first step, since the spheres overlap from the start and would
    // otherwise be able to make contact.
    zone->gameObject()->SetLayer(8);
    other->gameObject()->SetLayer(9);
    engine::Engine::Step(0.02f);
    for (const auto& line : j) EXPECT_EQ(line.find("Enter"), std::string::npos) << line;
    j.clear();
    // Only the pair 8 and 9 is ignored, so moving one object to layer 10 lets the standing overlap
    // count as a new contact.
    other->gameObject()->SetLayer(10);
    engine::Engine::Step(0.02f);
    engine::Engine::Step(0.02f);
    EXPECT_NE(std::find(j.begin(), j.end(), "zone.Enter other"), j.end());
}

TEST_F(PhysicsBodies, TwoSolidCollidersWithoutBodiesMakeNoContacts) {
    Sphere("a", {0, 0, 0}, false, true);
    Sphere("b", {0.2f, 0, 0}, false, true);
    engine::Engine::Step(0.02f);
    // Two FixedUpdate and two Update lines leave no room for a contact line, although the spheres
    // overlap deeply. Neither is a trigger and neither has a Rigidbody.
    EXPECT_EQ(j.size(), 4u);
}

TEST_F(PhysicsBodies, DisabledTriggerEndsSilentlyAndDestroyInHandlerIsSafe) {
    auto* zone = Sphere("zone", {0, 0, 0}, true, true);
    Sphere("b", {0.2f, 0, 0}, false, true);
    engine::Engine::Step(0.02f);
    // The first step has already opened the contact, so there is one to end here. Disabling the
    // collider must drop it without an Exit on either side.
    zone->SetEnabled(false);
    j.clear();
    engine::Engine::Step(0.02f);
    for (const auto& line : j) EXPECT_EQ(line.find("Exit"), std::string::npos) << line;

    // A handler that destroys the other object at once: the other side hears nothing.
    struct Killer : engine::Component {
        // Destroys the object while the contact is still being delivered, before the victim's own
        // handler has had its turn.
        void OnTriggerEnter(Collider* other) override { engine::DestroyImmediate(other->gameObject()); }
    };
    // Placed at x = 10, out of reach of the zone and b near the origin, so that only the victim at
    // 10.2 touches it.
    auto* killerZone = Sphere("killer", {10, 0, 0}, true, false);
    killerZone->gameObject()->AddComponent<Killer>();
    Sphere("victim", {10.2f, 0, 0}, false, true);
    j.clear();
    engine::Engine::Step(0.02f);
    for (const auto& line : j) EXPECT_EQ(line.find("victim.Enter"), std::string::npos) << line;
}

// An effect's trigger collider hands its contacts to the bullet above it.
TEST_F(PhysicsBodies, ContactsPassedOnToAnotherObject) {
    struct PassUp : engine::Component {
        // Runs on the child and resends the contact to its parent, keeping the original other
        // collider. A root object has no parent, hence the check.
        void OnTriggerEnter(Collider* other) override {
            if (auto* parent = transform()->parent())
                engine::SendTriggerContact(parent->gameObject(), engine::TriggerContact::Enter, other);
        }
    };
    auto bullet = GameObject::Create("bullet");
    bullet->AddComponent<ContactLog>(&j);
    auto fly = GameObject::Create("fly", &bullet->transform());
    fly->AddComponent<PassUp>();
    // The only trigger sits on the child. The bullet has no collider of its own, so an Enter line
    // under its name shows that the contact was passed on.
    fly->AddComponent<SphereCollider>()->SetIsTrigger(true);
    Sphere("target", {0.3f, 0, 0}, false, false);
    engine::Engine::Step(0.02f);
    EXPECT_NE(std::find(j.begin(), j.end(), "bullet.Enter target"), j.end());
    j.clear();
    bullet->SetActive(false);
    // The null collider makes a wrong delivery obvious, as ContactLog would call name() on it.
    engine::SendTriggerContact(bullet.get(), engine::TriggerContact::Enter, nullptr);  // inactive: nothing
    EXPECT_TRUE(j.empty());
}

TEST_F(PhysicsBodies, ImpulseSetsVelocityAtOnceAndGravityActsPerStep) {
    auto go = GameObject::Create("ball");
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);  // impulse / mass
    // VelocityChange leaves mass out: 2 + 1 = 3, where an impulse of 1 on 2 kg would add only 0.5.
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-5f);
    engine::Engine::Step(0.02f);
    // One step at 3 m/s for 0.02 s moves the ball 0.06.
    EXPECT_NEAR(go->transform().position().x, 0.06f, 1e-4f);
    // A force of 10 N on 2 kg for one step of 0.02 s: +0.1 m/s.
    rb->AddForce({0, 10, 0}, ForceMode::Force);
    engine::Engine::Step(0.02f);
    EXPECT_NEAR(rb->velocity().y, 0.1f, 1e-4f);
    engine::Engine::Step(0.02f);  // forces last one step
    EXPECT_NEAR(rb->velocity().y, 0.1f, 1e-4f);
    // Acceleration also ignores mass: 1 * 0.02 = 0.02 on top of 0.1 gives 0.12. Dividing by the 2
    // kg would give 0.11.
    rb->AddForce({0, 1, 0}, ForceMode::Acceleration);
    engine::Engine::Step(0.02f);
    EXPECT_NEAR(rb->velocity().y, 0.12f, 1e-4f);

    rb->SetUseGravity(true);
    // Taken just before the step, so that only the change made by gravity is compared, about
    // -0.196 m/s whatever the mass.
    const float before = rb->velocity().y;
    engine::Engine::Step(0.02f);
    EXPECT_NEAR(rb->velocity().y, before - 9.81f * 0.02f, 1e-4f);
}

TEST_F(PhysicsBodies, ForceAtAnOffsetPositionTurnsTheBody) {
    auto go = GameObject::Create("ball");
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    // Only the sign and a lower bound are checked, because the exact rate depends on the body's
    // inertia.
    EXPECT_LT(rb->angularVelocity().y, -0.1f);  // r × F = (1,0,0) × (0,0,1) = (0,-1,0)
    auto go2 = GameObject::Create("still");
    auto* rb2 = go2->AddComponent<Rigidbody>();
    rb2->SetIsKinematic(true);
    rb2->AddForce({1, 0, 0}, ForceMode::Impulse);  // kinematic bodies ignore forces
    EXPECT_EQ(rb2->velocity(), vec3(0));
}

// A 20 by 20 floor with its top at 0, and a ball (a unit sphere collider) 3 above it.
auto BallAboveAFloor() {
    // Both objects stay in the scene after their local handles go; only the ball is returned. It
    // gets no Rigidbody here, so each test adds its own and decides when.
    auto floor = GameObject::Create("floor");
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    floor->transform().SetPosition({0, -0.5f, 0});
    auto ball = GameObject::Create("ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<SphereCollider>();
    return ball;
}

TEST_F(PhysicsBodies, BodyFallsOntoAFloorAndRests) {
    auto ball = BallAboveAFloor();
    auto* rb = ball->AddComponent<Rigidbody>();
    // 150 steps are 3 s. The ball falls 2.5 before it touches, which takes about 0.7 s, and the
    // rest is time to settle with its centre one radius, 0.5, above the floor.
    for (int i = 0; i < 150; ++i) engine::Engine::Step(0.02f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
    // Casts hit the ball where it lies.
    engine::RaycastHit hit;
    // The ray comes straight down from y = 10 and meets the ball's top near 1 before the floor at
    // 0, so the name tells which was hit.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.collider->name(), "ball");
    EXPECT_EQ(hit.rigidbody(), rb);
}

// A second body on an object is refused with one line; the first keeps its colliders.
TEST_F(PhysicsBodies, ASecondRigidbodyIsIgnored) {
    std::vector<std::string> errors;
    // The sink captures errors by reference, so the previous one must be back before that vector
    // goes away. It is restored ahead of the ASSERT below, which can leave the test early.
    auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    auto ball = BallAboveAFloor();
    auto* first = ball->AddComponent<Rigidbody>();
    engine::Engine::Step(0.02f);
    // Added after a step, when the first body is already being simulated. The ball must still land
    // and the ray must still report the first body.
    auto* second = ball->AddComponent<Rigidbody>();
    for (int i = 0; i < 150; ++i) engine::Engine::Step(0.02f);
    engine::Log::SetSink(previous);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.rigidbody(), first);
    // The accepted body goes first, while the refused one is still on the object, and then the
    // object itself. The steps in between have no expectations: they must simply run with what is
    // left.
    engine::Destroy(first);
    engine::Destroy(second);
    engine::Engine::Step(0.02f);
    engine::Destroy(ball.get());
    engine::Engine::Step(0.02f);
}

TEST_F(PhysicsBodies, KinematicBodyFollowsItsTransformAndPushes) {
    // There is no floor here; without gravity the ball stays at the pusher's height until it is
    // touched.
    Physics::SetGravity({0, 0, 0});
    auto pusher = GameObject::Create("pusher");
    pusher->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    pusher->transform().SetPosition({-3, 0, 0});
    auto ball = GameObject::Create("ball");
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) {
        // The pusher advances 0.05 per step, which is 2.5 m/s. Its front face is 0.5 ahead of its
        // centre, so it reaches the ball's near side at -0.5 when the centre is at -1, around i =
        // 40.
        pusher->transform().SetPosition({-3.0f + 0.05f * float(i), 0, 0});
        engine::Engine::Step(0.02f);
    }
    // Exact equality works because the right side repeats the expression of the last round, i =
    // 59. Any correction by the solver would show.
    EXPECT_EQ(pusher->transform().position().x, -3.0f + 0.05f * 59.0f);  // not moved by the step
    EXPECT_GT(ball->transform().position().x, 0.1f);                    // pushed along +x
    EXPECT_GT(rb->velocity().x, 0.0f);
}

TEST_F(PhysicsBodies, SameInputsGiveTheSameRun) {
    // Each run starts from Reset and sets the fixed step again, so nothing from the first run may
    // reach the second. Positions are returned as plain floats, which do not depend on the bodies
    // that the next Reset clears.
    auto run = [] {
        engine::Engine::Reset();
        engine::Time::SetFixedDeltaTime(0.02f);
        auto floor = GameObject::Create("floor");
        floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
        floor->transform().SetPosition({0, -0.5f, 0});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 5; ++i) {
            auto b = GameObject::Create("b");
            // Neighbours start about 1.14 apart, more than the sphere diameter of 1, so no pair
            // overlaps at the start.
            b->transform().SetPosition({0.3f * float(i), 1.0f + 1.1f * float(i), 0.1f * float(i)});
            b->AddComponent<SphereCollider>();
            bodies.push_back(b->AddComponent<Rigidbody>());
        }
        // Applied 0.2 above the lowest ball's centre, so the impulse also spins it and rotation
        // takes part in the comparison.
        bodies[0]->AddForceAtPosition({3, 0, 1}, {0, 1.2f, 0}, ForceMode::Impulse);
        // Frames shorter than the fixed step make some frames run no step, so the carried
        // remainder is covered too. 120 frames are 1.992 s, or 99 fixed steps.
        for (int i = 0; i < 120; ++i) engine::Engine::Step(0.0166f);
        std::vector<float> out;
        for (auto* b : bodies)
            for (int k = 0; k < 3; ++k) out.push_back(b->transform()->position()[k]);
        return out;
    };
    // Compares 15 floats without any tolerance: determinism here means identical values, not close
    // ones.
    EXPECT_EQ(run(), run());
}

}  // namespace
