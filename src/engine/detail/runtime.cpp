/*
 * Sets up and tears down the state of a run and keeps the queues of the frame loop. Lifecycle puts
 * an enabled component into the start queue or the update list, and the component stores its slot
 * index, so removal only blanks that slot and CompactBehaviours closes the holes later. Destroyed
 * objects and components wait in deadObjects and deadComponents until ReleaseDead cuts their links
 * and lets them go.
 */
#include "engine/detail/runtime.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/events/event_system.h"
#include "engine/main_thread.h"
#include "engine/services.h"

namespace engine::detail {

Runtime& Runtime::Get() { return Services::Current().Get<Runtime>(); }

Runtime::Runtime() {
    MainThread::Join();  // what is posted while the scenes go still has a queue, and is dropped after
    Life();
    Scenes();
    EventSystem::Prepare();
}

Runtime::~Runtime() {
    phase = FramePhase::Destroy;
    // A copy, because Unload erases the scene from loadedScenes during the loop.
    std::vector<Scene*> scenes = loadedScenes;
    if (persistentScene) scenes.push_back(persistentScene);
    for (Scene* scene : scenes) Lifecycle::Unload(*scene);
    pendingDestroy.clear();
    delayedDestroy.clear();
    StopAllTasks();
    ReleaseDead();
    // What the objects' destructors reach of the loop goes last.
    tasks.clear();
    behaviours.clear();
    pendingStart.clear();
    frameJobs.clear();
    loadedScenes.clear();
    activeScene = persistentScene = nullptr;
    allScenes.clear();
}

Scene* Runtime::NewScene(const std::string& name) {
    allScenes.push_back(std::make_shared<Scene>(name, nextSceneHandle++));
    return allScenes.back().get();
}

Scene* Runtime::EnsureActiveScene() {
    if (activeScene && activeScene->isLoaded()) return activeScene;
    // A loaded scene takes over before a new one is made, so "Untitled" appears only when none is
    // loaded.
    if (!loadedScenes.empty()) return activeScene = loadedScenes.front();
    Scene* scene = NewScene("Untitled");
    loadedScenes.push_back(scene);
    return activeScene = scene;
}

void Runtime::AddBehaviour(Component* c) {
    if (c->updateSlot_ >= 0) return;
    c->updateSlot_ = static_cast<int32_t>(behaviours.size());
    behaviours.push_back(c);
}

void Runtime::RemoveBehaviour(Component* c) {
    if (c->updateSlot_ < 0) return;
    // Blanked rather than erased: erasing would shift later components away from their stored
    // slots, and a loop over the list may be running.
    behaviours[static_cast<size_t>(c->updateSlot_)] = nullptr;
    c->updateSlot_ = -1;
    behaviourHoles = true;
}

void Runtime::QueueStart(Component* c) {
    if (c->startSlot_ >= 0) return;
    c->startSlot_ = static_cast<int32_t>(pendingStart.size());
    pendingStart.push_back(c);
}

void Runtime::UnqueueStart(Component* c) {
    if (c->startSlot_ < 0) return;
    pendingStart[static_cast<size_t>(c->startSlot_)] = nullptr;
    c->startSlot_ = -1;
}

// Moves the remaining components forward in their order and renumbers them: [a, null, b] becomes
// [a, b], and the slot of b goes from 2 to 1.
void Runtime::CompactBehaviours() {
    if (!behaviourHoles) return;
    size_t out = 0;
    for (Component* c : behaviours) {
        if (!c) continue;
        c->updateSlot_ = static_cast<int32_t>(out);
        behaviours[out++] = c;
    }
    behaviours.resize(out);
    behaviourHoles = false;
}

void Runtime::CompactTasks() {
    if (!taskHoles) return;
    std::erase_if(tasks, [](const std::shared_ptr<TaskState>& s) { return s->finished; });
    taskHoles = false;
}

void Runtime::ReleaseUnloadedScenes() {
    std::erase_if(allScenes, [](const std::shared_ptr<Scene>& s) { return !s->isLoaded(); });
}

void Runtime::ReleaseDead() {
    // Releasing may run destructors that destroy more; loop until quiet.
    while (!deadObjects.empty() || !deadComponents.empty()) {
        std::vector<std::shared_ptr<GameObject>> objects;
        // Swapped out first, so whatever dies during this pass lands in the emptied list and is
        // handled by the next turn.
        objects.swap(deadObjects);
        std::vector<std::shared_ptr<Component>> components;
        components.swap(deadComponents);
        std::vector<std::shared_ptr<GameObject>> stillAlive;
        for (auto& go : objects) Lifecycle::ReleaseTree(*go, stillAlive);
        for (auto& c : components) c->gameObject_ = nullptr;
        // A child attached to a dying object after its destruction goes with it.
        for (auto& go : stillAlive) Lifecycle::DestroyObjectNow(*go);
    }
}

}  // namespace engine::detail
