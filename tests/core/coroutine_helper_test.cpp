/*
 * Checks the runner that carries coroutines outside any scene object: Run creates it on demand,
 * starts the task at once and returns a handle, and Engine::Step advances the tasks by a frame. A
 * counting task makes progress visible as a number. The runner lives in the persistent scene and
 * can be lost through Destroy or with its object, after which the next Run has to make a new one.
 * The engine is reset around each test so that no runner is carried over.
 */
#include "core/coroutine_helper.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/services.h"

namespace {

using engine::Engine;
using engine::GameObject;

class CoroutineHelperTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    engine::Services services_;  // no runner yet
    int steps = 0;
};

// Adds one when started and one per frame after that. The coroutine keeps a reference, so the
// counter must outlive the task.
engine::Task<> Count(int& steps) {
    for (;;) {
        ++steps;
        co_await engine::NextFrame();
    }
}

TEST_F(CoroutineHelperTest, RunMakesAHiddenPersistentRunnerAndRunsTheFirstStepAtOnce) {
    auto h = CoroutineHelper::Run(Count(steps));
    EXPECT_EQ(1, steps);
    EXPECT_TRUE(h.IsRunning());
    GameObject* go = GameObject::Find("COROUTINES");
    ASSERT_NE(nullptr, go);
    EXPECT_EQ(engine::SceneManager::PersistentScene(), go->scene());
    EXPECT_TRUE(engine::HasFlag(go->hideFlags(), engine::HideFlags::HideInHierarchy));
    EXPECT_TRUE(engine::HasFlag(go->hideFlags(), engine::HideFlags::DontSave));
    EXPECT_NE(nullptr, go->GetComponent<CoroutineHelper::CoreCoroutines>());
}

TEST_F(CoroutineHelperTest, TasksSurviveASingleSceneLoad) {
    CoroutineHelper::Run(Count(steps));
    ASSERT_NE(nullptr, engine::SceneManager::LoadSceneFromText("Next", R"({"objects": [{"name": "X"}]})"));
    // The count was 1 after Run; the frame after the scene change makes it 2, so the task was
    // neither stopped nor restarted.
    Engine::Step(0.1f);
    EXPECT_EQ(2, steps);
}

TEST_F(CoroutineHelperTest, StopCoroutineAndStopAll) {
    int other = 0;
    auto h = CoroutineHelper::Run(Count(steps));
    CoroutineHelper::Run(Count(other));
    // Only the task behind this handle stops: steps stays at 1 while other goes on to 2.
    CoroutineHelper::StopCoroutine(h);
    Engine::Step(0.1f);
    EXPECT_EQ(1, steps);
    EXPECT_EQ(2, other);
    CoroutineHelper::StopAll();
    Engine::Step(0.1f);
    EXPECT_EQ(2, other);
}

TEST_F(CoroutineHelperTest, WithoutARunnerStopsDoNothing) {
    // An empty handle is accepted, and none of these three calls may create a runner just to stop
    // something on it.
    CoroutineHelper::StopCoroutine({});
    CoroutineHelper::StopAll();
    CoroutineHelper::Destroy();
    EXPECT_EQ(nullptr, CoroutineHelper::runner());
    EXPECT_EQ(nullptr, GameObject::Find("COROUTINES"));
}

TEST_F(CoroutineHelperTest, RunAfterDestroyMakesANewRunnerAndLeavesTheOldObject) {
    CoroutineHelper::Run(Count(steps));
    auto* first = CoroutineHelper::runner();
    CoroutineHelper::Destroy();
    Engine::Step(0.1f);
    EXPECT_EQ(1, steps);  // Destroy stopped it
    EXPECT_EQ(nullptr, CoroutineHelper::runner());
    CoroutineHelper::Run(Count(steps));
    EXPECT_NE(first, CoroutineHelper::runner());
    EXPECT_FALSE(first->IsDestroyed());
    // Destroy lets go of the runner but leaves its object in the scene, so the old and the new one
    // are both roots.
    EXPECT_EQ(2, engine::SceneManager::PersistentScene()->rootCount());
}

TEST_F(CoroutineHelperTest, RunAfterTheRunnerObjectWasDestroyedMakesANewOne) {
    CoroutineHelper::Run(Count(steps));
    // Here the object itself is destroyed behind the helper's back. After a frame runner() must
    // report null and not a stale pointer, or the next Run would start its task on a dead object.
    engine::Destroy(CoroutineHelper::runner()->gameObject());
    Engine::Step(0.1f);
    EXPECT_EQ(nullptr, CoroutineHelper::runner());
    auto h = CoroutineHelper::Run(Count(steps));
    EXPECT_TRUE(h.IsRunning());
    EXPECT_NE(nullptr, CoroutineHelper::runner());
}

}  // namespace
