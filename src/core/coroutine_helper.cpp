#include "core/coroutine_helper.h"

#include "engine/game_object.h"

engine::Coroutine CoroutineHelper::Run(engine::Task<> task) {
    if (!_this) {
        auto go = engine::GameObject::Create("COROUTINES");
        go->SetHideFlags(engine::HideFlags::HideInHierarchy | engine::HideFlags::DontSave);
        engine::DontDestroyOnLoad(go.get());
        _this = go->AddComponent<CoreCoroutines>();
    }
    return _this->StartCoroutine(std::move(task));
}

void CoroutineHelper::StopCoroutine(const engine::Coroutine& handle) {
    if (_this) _this->StopCoroutine(handle);
}

void CoroutineHelper::StopAll() {
    if (_this) _this->StopAllCoroutines();
}

void CoroutineHelper::Destroy() {
    if (!_this) return;
    StopAll();
    _this = nullptr;
}

void CoroutineHelper::Reset() { _this = nullptr; }
