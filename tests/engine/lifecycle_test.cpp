/*
 * Pins down when the engine calls a component's lifecycle methods and when destroyed objects
 * really go away. Recorder components write their calls into the fixture's journal j, and the
 * tests step the engine by hand and compare the journal with the exact expected order. Small local
 * components fill the gaps: one runs a callback from Update, one destroys and creates objects from
 * OnDestroy, one deactivates its object from OnEnable. Where setup calls are not the subject, the
 * journal is cleared before the step under test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/time.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine_test::EngineTest;
using engine_test::Recorder;
using Journal = std::vector<std::string>;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, OneFrameRunsStartFixedUpdateLateUpdateInOrder) {
    engine::Time::SetFixedDeltaTime(0.05f);
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>(&j, "a");
    // Awake and OnEnable run inside AddComponent when the object is active, before any frame;
    // Start waits for the next step.
    EXPECT_EQ((Journal{"a.Awake", "a.OnEnable"}), j);
    j.clear();
    Engine::Step(0.1f);  // two fixed steps fit into 0.1 s
    EXPECT_EQ((Journal{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}), j);
    j.clear();
    Engine::Step(0.0f);  // no fixed step, no second Start
    EXPECT_EQ((Journal{"a.Update", "a.LateUpdate"}), j);
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    auto go = GameObject::Create("A");
    go->SetActive(false);
    // With false as its last argument the recorder leaves the per-frame calls out of the journal,
    // so the 0.1 s step below adds only a.Start.
    go->AddComponent<Recorder>(&j, "a", false);
    Engine::Step(0.1f);
    EXPECT_TRUE(j.empty());
    go->SetActive(true);
    EXPECT_EQ((Journal{"a.Awake", "a.OnEnable"}), j);
    go->SetActive(false);
    go->SetActive(true);
    Engine::Step(0.1f);
    // Awake comes once per component, while OnEnable and OnDisable follow each switch. The off and
    // on before the step does not bring a second Start either.
    EXPECT_EQ((Journal{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.Start"}), j);
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNotEnabledOrStarted) {
    auto go = GameObject::Create("A");
    auto r = std::make_shared<Recorder>(&j, "a");
    // It must be disabled before it is added, as AddComponent would otherwise call OnEnable at
    // once.
    r->SetEnabled(false);
    go->AddComponent(r);
    Engine::Step(0.1f);
    EXPECT_EQ((Journal{"a.Awake"}), j);
    j.clear();
    r->SetEnabled(true);
    Engine::Step(0.0f);
    EXPECT_EQ((Journal{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}), j);
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenAndActiveInHierarchy) {
    auto parent = GameObject::Create("P");
    auto child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>(&j, "c", false);
    parent->SetActive(false);
    // activeSelf is the object's own switch and stays true; activeInHierarchy also needs the
    // parent to be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ((Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}), j);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
    auto parent = GameObject::Create("P");
    auto child = GameObject::Create("C", &parent->transform());
    parent->AddComponent<Recorder>(&j, "p", false);
    child->AddComponent<Recorder>(&j, "c", false);
    Engine::Step(0.1f);
    j.clear();
    // The Ref turns false once its object is destroyed, even though the shared pointer in child
    // still keeps the memory. That pointer is what allows IsDestroyed to be asked afterwards.
    engine::Ref<GameObject> childRef(child.get());
    engine::Destroy(parent);
    EXPECT_FALSE(parent->IsDestroyed());  // until the frame ends
    EXPECT_TRUE(j.empty());
    Engine::Step(0.1f);
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_FALSE(childRef);
    // The parent finishes both of its calls before the child gets its first.
    EXPECT_EQ((Journal{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}), j);
    EXPECT_EQ(nullptr, GameObject::Find("P"));
    EXPECT_EQ(nullptr, child->transform().parent());  // links are dropped once released
}

// A component whose Update runs a callback (to destroy things mid-frame).
class Hook : public Component {
public:
    // An empty callback is allowed: GetComponentFamily passes nullptr, and Update checks f_ before
    // calling it.
    explicit Hook(std::function<void(Hook&)> f) : f_(std::move(f)) {}
    void Update() override {
        if (f_) f_(*this);
    }
    int updates = 0;

private:
    std::function<void(Hook&)> f_;
};

TEST_F(LifecycleTest, ComponentMayDestroyItsOwnObjectImmediatelyDuringUpdate) {
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>(&j, "a", false);
    // The object is destroyed while its own component is still inside Update, so the engine has to
    // get through the rest of the frame without it. OnDisable and OnDestroy run within the call
    // rather than at the end of the frame.
    go->AddComponent<Hook>([](Hook& h) { engine::DestroyImmediate(h.gameObject()); });
    engine::Ref<GameObject> ref(go.get());
    // Gives up the test's own handle, so that nothing here keeps the object alive during the step.
    go.reset();
    Engine::Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ((Journal{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnDestroy"}), j);
}

TEST_F(LifecycleTest, DestroyComponentLeavesObjectAndStopsUpdates) {
    int updates = 0;
    auto go = GameObject::Create("A");
    auto* hook = go->AddComponent<Hook>([&](Hook&) { ++updates; });
    Engine::Step(0.1f);
    engine::Destroy(hook);
    Engine::Step(0.1f);  // still updates in the frame it was destroyed in
    Engine::Step(0.1f);
    // One update in the first frame and one in the frame that ends with the removal; the third
    // frame adds none.
    EXPECT_EQ(2, updates);
    EXPECT_EQ(nullptr, go->GetComponent<Hook>());
    EXPECT_FALSE(go->IsDestroyed());
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
    auto go = GameObject::Create("A");
    // Two frames of 0.1 s reach 0.2 s, short of the delay; the third reaches 0.3 s and passes it.
    engine::Destroy(go, 0.25f);
    Frames(2, 0.1f);
    EXPECT_FALSE(go->IsDestroyed());
    Frames(1, 0.1f);
    EXPECT_TRUE(go->IsDestroyed());
}

TEST_F(LifecycleTest, DestroyingATransformIsRefused) {
    testing_support::LogCapture log;
    auto go = GameObject::Create("A");
    engine::Destroy(&go->transform());
    engine::DestroyImmediate(&go->transform());
    Engine::Step(0.1f);
    EXPECT_FALSE(go->IsDestroyed());
    // One error for each of the two calls, the deferred and the immediate one.
    EXPECT_EQ(2u, log.Errors().size());
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    testing_support::LogCapture log;
    int others = 0;
    GameObject::Create("Bad")->AddComponent<Hook>([](Hook&) { throw std::runtime_error("boom"); });
    GameObject::Create("Good")->AddComponent<Hook>([&](Hook&) { ++others; });
    Frames(2, 0.1f);
    EXPECT_EQ(2, others);
    // Logged once per frame: a component that throws is not switched off but updated again in the
    // next frame.
    EXPECT_EQ(2, log.Count("boom"));
}

TEST_F(LifecycleTest, GetComponentFamily) {
    auto root = GameObject::Create("R");
    auto child = GameObject::Create("C", &root->transform());
    auto* h1 = child->AddComponent<Hook>(nullptr);
    auto* h2 = child->AddComponent<Hook>(nullptr);
    EXPECT_EQ(h1, root->GetComponentInChildren<Hook>());
    EXPECT_EQ((std::vector<Hook*>{h1, h2}), child->GetComponents<Hook>());
    EXPECT_EQ(&child->transform(), child->GetComponent<engine::Transform>());
    EXPECT_EQ(nullptr, root->GetComponent<Hook>());
    // An inactive child is skipped by the searches from the root unless they are passed true.
    child->SetActive(false);
    EXPECT_EQ(nullptr, root->GetComponentInChildren<Hook>());
    EXPECT_EQ(h1, root->GetComponentInChildren<Hook>(true));
    EXPECT_EQ(2u, root->GetComponentsInChildren<Hook>(true).size());
    // Whichever transform the parent search returns, root() climbs from it to the top of the tree,
    // which is R.
    EXPECT_EQ(root.get(), h1->gameObject()->GetComponentInParent<engine::Transform>()->gameObject()->transform().root()->gameObject());
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    auto go = GameObject::Create("A");
    bool added = false;
    go->AddComponent<Hook>([&](Hook& h) {
        // Update runs again in the second frame, and without this guard it would add a second
        // recorder there.
        if (added) return;
        added = true;
        h.gameObject()->AddComponent<Recorder>(&j, "late");
    });
    Engine::Step(0.0f);
    EXPECT_EQ((Journal{"late.Awake", "late.OnEnable"}), j);
    j.clear();
    Engine::Step(0.0f);
    EXPECT_EQ((Journal{"late.Start", "late.Update", "late.LateUpdate"}), j);
}

TEST_F(LifecycleTest, DestroyedBeforeStartNeverStarts) {
    auto go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(&j, "a");
    // The recorder is destroyed before any step, so its pending Start must be dropped. The second
    // half does the same with a whole object.
    engine::DestroyImmediate(r);
    auto other = GameObject::Create("B");
    other->AddComponent<Recorder>(&j, "b", false);
    engine::DestroyImmediate(other);
    Frames(2, 0.1f);
    EXPECT_EQ((Journal{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable", "b.OnDisable",
                       "b.OnDestroy"}),
              j);
}

// Destroys another object and creates one from OnDestroy.
class Chain : public Component {
public:
    // Held as a Ref, so the check in OnDestroy is false when the target is unset or already gone.
    engine::Ref<GameObject> next;
    void OnDestroy() override {
        if (next) engine::Destroy(next.get());
        GameObject::Create("Spawned");
    }
};

TEST_F(LifecycleTest, DestroysRequestedDuringDestructionRunInTheSameFrame) {
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    // Destroying A makes its OnDestroy request the destruction of B while the engine is already
    // releasing objects. One step must take both, and the object created from OnDestroy must still
    // be found.
    a->AddComponent<Chain>()->next = b.get();
    b->AddComponent<Chain>();
    engine::Destroy(a);
    Engine::Step(0.1f);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_TRUE(b->IsDestroyed());
    EXPECT_NE(nullptr, GameObject::Find("Spawned"));
}

class SelfDeactivating : public Component {
public:
    // Switches the object off again while SetActive(true) is still enabling its components.
    void OnEnable() override { gameObject()->SetActive(false); }
};

TEST_F(LifecycleTest, DeactivatingFromOnEnableStopsTheActivation) {
    auto go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<SelfDeactivating>();
    // Added second on purpose: when its turn comes the object is already inactive, so not even
    // Awake may run.
    go->AddComponent<Recorder>(&j, "after", false);
    go->SetActive(true);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_TRUE(j.empty());  // the second component was never enabled
    Frames(1, 0.1f);
    EXPECT_TRUE(j.empty());
}

}  // namespace
