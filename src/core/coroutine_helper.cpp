#include "core/coroutine_helper.h"

#include "core/run.h"
#include "engine/game_object.h"

// The run holds the runner: a restart stops every framework task and destroys
// the runner's object (Destroy alone leaves it), so no restart keeps one more.
struct CoroutineHelper::State {
    engine::Ref<CoreCoroutines> runner;
    ~State() {
        if (CoreCoroutines* r = runner.get()) {
            r->StopAllCoroutines();
            engine::Destroy(r->gameObject());
        }
    }
};

engine::Ref<CoroutineHelper::CoreCoroutines>& CoroutineHelper::Runner() { return core::Run().Get<State>().runner; }

CoroutineHelper::CoreCoroutines* CoroutineHelper::runner() { return Runner().get(); }

engine::Coroutine CoroutineHelper::Run(engine::Task<> task) {
    auto& runner = Runner();
    if (!runner) {
        auto go = engine::GameObject::Create("COROUTINES");
        go->SetHideFlags(engine::HideFlags::HideInHierarchy | engine::HideFlags::DontSave);
        engine::DontDestroyOnLoad(go.get());
        runner = go->AddComponent<CoreCoroutines>();
    }
    return runner->StartCoroutine(std::move(task));
}

void CoroutineHelper::StopCoroutine(const engine::Coroutine& handle) {
    if (CoreCoroutines* r = runner()) r->StopCoroutine(handle);
}

void CoroutineHelper::StopAll() {
    if (CoreCoroutines* r = runner()) r->StopAllCoroutines();
}

void CoroutineHelper::Destroy() {
    if (!runner()) return;
    StopAll();
    Runner() = nullptr;
}
