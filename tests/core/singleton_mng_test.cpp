/*
 * Checks how component singletons are created, parented, registered and dropped, using two small
 * component types of which one counts its initialisations. Each test starts on a reset engine and
 * asks for its singletons through static calls. GetMono places its objects under the manager in
 * the persistent scene, while GetMonoDontDestroy leaves its object without a parent, and this
 * decides what goes when the manager is destroyed. Destruction takes effect during an engine step,
 * so tests that destroy something step once before they look.
 */
#include "core/singleton_mng.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "support/test_env.h"

// Outside the anonymous namespace so their names read plainly.
class Counted : public engine::Component, public ISingleton {
public:
    void SingletonInit() override { ++inits; }
    int inits = 0;
};
class Free : public engine::Component, public ISingleton {
public:
    void SingletonInit() override {}
};

namespace {

using engine::Engine;

class SingletonMngTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override {
        SingletonMng::OnSingletonMngDestroy().Clear();  // before the scenes go: they capture test locals
        Engine::Reset();
    }
    engine::Services services_;
};

TEST_F(SingletonMngTest, GetMonoTwiceReturnsTheSameComponentInitialisedOnce) {
    Counted* a = SingletonMng::GetMono<Counted>();
    Counted* b = SingletonMng::GetMono<Counted>();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, a->inits);
    EXPECT_TRUE(SingletonMng::Contains<Counted>());
    // Under the manager, which survives scene loads.
    auto* mngObject = a->gameObject()->transform().parent()->gameObject();
    EXPECT_EQ("SingletonMng", mngObject->name());
    EXPECT_EQ("Counted", a->gameObject()->name());
    EXPECT_EQ(engine::SceneManager::PersistentScene(), mngObject->scene());
}

TEST_F(SingletonMngTest, ChildSingletonsSurviveSingleSceneLoads) {
    Counted* a = SingletonMng::GetMono<Counted>();
    engine::SceneManager::LoadSceneFromText("Other", "{}");
    Engine::Step(0.1f);
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_EQ(a, SingletonMng::GetMono<Counted>());
}

TEST_F(SingletonMngTest, AfterTheManagerIsDestroyedGetMonoMakesNewOnesButFreeStandingOnesStay) {
    int raised = 0;
    SingletonMng::OnSingletonMngDestroy().Add([&] { ++raised; });
    // A Ref tests false once its object is destroyed, so it can still be asked after the manager
    // has gone.
    engine::Ref<Counted> oldChild(SingletonMng::GetMono<Counted>());
    // It has no parent, so destroying the manager's object does not take it along.
    Free* oldFree = SingletonMng::GetMonoDontDestroy<Free>();
    EXPECT_EQ(nullptr, oldFree->transform()->parent());
    SingletonMng::Destroy();
    Engine::Step(0.1f);
    EXPECT_EQ(1, raised);
    EXPECT_FALSE(oldChild);  // went with the manager
    EXPECT_FALSE(SingletonMng::Contains<Counted>());
    Counted* fresh = SingletonMng::GetMono<Counted>();
    EXPECT_NE(oldChild.raw(), fresh);
    EXPECT_FALSE(fresh->IsDestroyed());
    EXPECT_EQ(oldFree, SingletonMng::GetMonoDontDestroy<Free>());
}

// Destroy makes a manager when there is none, and that manager is still found until the next step
// carries the destruction out.
TEST_F(SingletonMngTest, DestroyWithoutAManagerCreatesThenDestroysIt) {
    SingletonMng::Destroy();
    EXPECT_TRUE(SingletonMng::Contains<SingletonMng>());
    Engine::Step(0.1f);
    EXPECT_FALSE(SingletonMng::Contains<SingletonMng>());
}

TEST_F(SingletonMngTest, PushMonoRegistersOnceAndRefusesASecond) {
    testing_support::LogCapture log;
    auto go = engine::GameObject::Create("Mine");
    Counted* mine = go->AddComponent<Counted>();
    // Two components of one type give PushMono two distinct candidates for the same slot.
    Counted* other = go->AddComponent<Counted>();
    EXPECT_EQ(mine, SingletonMng::PushMono<Counted>(mine));
    EXPECT_EQ(mine, SingletonMng::GetMono<Counted>());
    EXPECT_EQ(0, mine->inits);  // pushed, not created
    // The second push leaves the first registration in place and logs one line.
    SingletonMng::PushMono<Counted>(other);
    EXPECT_EQ(mine, SingletonMng::GetMono<Counted>());
    EXPECT_EQ(1, log.Count("already registered"));
}

TEST_F(SingletonMngTest, ASingletonDestroyedElsewhereIsMadeAgain) {
    Free* first = SingletonMng::GetMonoDontDestroy<Free>();
    // This goes past the manager, so its entry for the type is stale when it is asked again.
    engine::Destroy(first->gameObject());
    Engine::Step(0.1f);
    Free* second = SingletonMng::GetMonoDontDestroy<Free>();
    EXPECT_NE(nullptr, second);
    EXPECT_FALSE(second->IsDestroyed());
}

}  // namespace
