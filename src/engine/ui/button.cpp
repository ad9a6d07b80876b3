/*
 * Turns a click, made by a pointer or asked for by path, into a run of the button's listeners.
 * Both routes meet in Press, which checks that the button is clickable before anything runs. Click
 * looks its path up afresh on each call, in the loaded scenes and then the persistent one, so no
 * object pointers are kept between calls.
 */
#include "engine/ui/button.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace engine::ui {
namespace {

void ReadButton(Button& b, const rapidjson::Value& f, SceneReadContext&) {
    b.interactable = json::Bool(f, "interactable", b.interactable);
}

// Empty parts are dropped, so "/UI//Canvas/" gives "UI" and "Canvas". The parts are views into
// `path` and must not outlive its text.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Every object whose path from a root equals `parts`, in scene and sibling order.
void Collect(GameObject* go, const std::vector<std::string_view>& parts, size_t depth, std::vector<GameObject*>& out) {
    // A mismatch at any depth ends the search of that whole subtree.
    if (!go || go->IsDestroyed() || go->name() != parts[depth]) return;
    if (depth + 1 == parts.size()) {
        out.push_back(go);
        return;
    }
    Transform& t = go->transform();
    for (int32_t i = 0; i < t.childCount(); ++i) Collect(t.GetChild(i)->gameObject(), parts, depth + 1, out);
}

std::vector<GameObject*> FindAll(std::string_view path) {
    std::vector<GameObject*> found;
    const auto parts = SplitPath(path);
    // Collect reads parts[0] at once, so a path without names has to stop here.
    if (parts.empty()) return found;
    auto inScene = [&](Scene* scene) {
        if (!scene) return;
        for (GameObject* root : scene->GetRootGameObjects()) Collect(root, parts, 0, found);
    };
    for (int32_t i = 0; i < SceneManager::sceneCount(); ++i) inScene(SceneManager::GetSceneAt(i));
    inScene(SceneManager::PersistentScene());
    return found;
}

}  // namespace

void RegisterButton() { ComponentRegistry::Register<Button>("Button", ReadButton); }

void Button::ButtonClickedEvent::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void Button::ButtonClickedEvent::Invoke() const {
    // Running a copy keeps the loop valid when a listener adds to or clears listeners_.
    const auto snapshot = listeners_;
    for (const auto& listener : snapshot) listener();
}

bool Button::Press() {
    if (!IsClickable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData& data) {
    if (!data.dragging) Press();
}

bool Click(std::string_view path) {
    const auto objects = FindAll(path);
    if (objects.empty()) {
        Log::Error("[UI] Click: no object at " + std::string(path));
        return false;
    }
    bool sawButton = false;
    for (GameObject* go : objects) {
        Button* button = go->GetComponent<Button>();
        if (!button) continue;
        sawButton = true;
        // A button that refuses the press does not end the search, but the first success does, so
        // one call clicks at most one button.
        if (button->Press()) return true;
    }
    Log::Error(sawButton ? "[UI] Click: the button at " + std::string(path) + " is not clickable"
                         : "[UI] Click: no button at " + std::string(path));
    return false;
}

}  // namespace engine::ui
