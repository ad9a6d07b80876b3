#pragma once
// Engine-internal state shared by the engine's own files. Not for subsystems.
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/async_operation.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/task.h"

namespace engine::detail {

struct TaskState {
    Task<> root;
    std::coroutine_handle<> resume;  // innermost suspended frame of the chain
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    int32_t frame = 0;  // frame of suspension (end of frame: the frame to resume in)
    double until = 0;
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<TaskState> other;
    std::function<bool()> condition;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

struct DelayedDestroy {
    std::weak_ptr<Object> target;
    double at;
};

// The scenes, their objects and the frame loop's queues: the state of the root
// that goes first, since objects reach every other state while they unload.
struct SceneRun;
SceneRun& Scenes();

struct Runtime {
    static constexpr bool kGoesFirst = true;
    // Builds the run's share of the main-thread queue and the states whose
    // handlers and fields scripts reach through static members, so they go
    // after the scenes and start over with every run.
    Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    // Unloads every scene with OnDisable/OnDestroy, as at the end of the process,
    // and stops every task.
    ~Runtime();

    // Components receiving Update/LateUpdate/FixedUpdate; null slots are holes
    // closed at the end of the frame.
    std::vector<Component*> behaviours;
    bool behaviourHoles = false;
    std::vector<Component*> pendingStart;
    std::vector<std::shared_ptr<Object>> pendingDestroy;
    std::vector<DelayedDestroy> delayedDestroy;
    // Destroyed objects and components, released at the end of the frame.
    std::vector<std::shared_ptr<GameObject>> deadObjects;
    std::vector<std::shared_ptr<Component>> deadComponents;
    std::vector<std::shared_ptr<TaskState>> tasks;
    bool taskHoles = false;
    // Work for the start of the next frame (async scene loads, asset unloads).
    std::vector<std::function<bool()>> frameJobs;  // returns true when finished

    // Loaded scenes, the persistent one, and those unloaded in this frame.
    std::vector<std::shared_ptr<Scene>> allScenes;
    std::vector<Scene*> loadedScenes;               // without the persistent one
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    int32_t nextSceneHandle = 1;

    FramePhase phase = FramePhase::Idle;
    double fixedAccumulator = 0;
    Engine::Stats stats;
    std::function<void(double)> frameObserver;             // Engine::SetFrameObserver
    std::function<void()> framePresenter;                  // Engine::SetFramePresenter
    std::chrono::steady_clock::time_point spareTimeEnd{};  // Engine::SpareTimeEnd; past outside the loops

    // --- helpers shared by the engine's files ---
    static Runtime& Get();
    static int32_t& TaskCount(Component& c) { return c.taskCount_; }
    static int32_t TaskCount(const Component& c) { return c.taskCount_; }
    static void ClearStartSlot(Component& c) { c.startSlot_ = -1; }
    static bool IsEnabledCalled(const Component& c) { return c.enabledCalled_; }
    static void MarkStarted(Component& c) { c.started_ = true; }
    Scene* EnsureActiveScene();
    Scene* NewScene(const std::string& name);
    void AddBehaviour(Component* c);
    void RemoveBehaviour(Component* c);
    void QueueStart(Component* c);
    void UnqueueStart(Component* c);
    void ReleaseDead();
    // After ReleaseDead: no object points at an unloaded scene any more.
    void ReleaseUnloadedScenes();
    void CompactBehaviours();
    void CompactTasks();
};

inline Runtime& RT() { return Runtime::Get(); }

// Activation and destruction of objects and components.
struct Lifecycle {
    // Recomputes activeInHierarchy of the subtree and sends Awake/OnEnable/OnDisable.
    static void RefreshActive(GameObject& go, bool parentActive);
    static void ActivateComponent(Component& c);
    static void DeactivateComponent(Component& c);
    static void DestroyObjectNow(GameObject& go);
    static void DestroyComponentNow(Component& c);
    static void MarkComponentDestroyed(Component& c);
    static void MarkObjectDestroyed(GameObject& go);
    // False when a deferred destroy is already queued for the object.
    static bool MarkDestroyPending(GameObject& go) { return !std::exchange(go.destroyPending_, true); }
    // Detached object (no scene, no parent, inactive in hierarchy), for builders.
    static std::shared_ptr<GameObject> NewDetached(std::string name);
    // Removes a root object from its scene's root list (its scene link stays).
    static void DetachRoot(GameObject& go);
    // Links a detached tree without activating it.
    static void LinkChild(GameObject& parent, const std::shared_ptr<GameObject>& child);
    static void LinkRoot(Scene& scene, const std::shared_ptr<GameObject>& go);
    static void AttachRoot(const std::shared_ptr<GameObject>& go, Scene& scene);
    static void SetSceneRecursive(GameObject& go, Scene* scene);
    // Name aside: active flag, tag, layer, hide flags and local placement.
    static void CopySettings(const GameObject& from, GameObject& to);
    static void AttachComponent(GameObject& go, const std::shared_ptr<Component>& c);
    static void Unload(Scene& scene);
    // Drops the links of a destroyed tree so its memory can go; undestroyed
    // children found there are collected in `stillAlive`.
    static void ReleaseTree(GameObject& go, std::vector<std::shared_ptr<GameObject>>& stillAlive);
    // Sends a call to every enabled component of an active object.
    static void Broadcast(const std::function<void(Component&)>& call);
};

void StopTasksOf(const Component* owner);
void StopAllTasks();
void ResumeDueTasks();
void ResumeEndOfFrameTasks();

}  // namespace engine::detail
