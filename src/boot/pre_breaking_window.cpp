/*
 * Builds notice dialogs by copying a template and wires callers' callbacks to the copies' buttons.
 * ShowBreakingWindow makes and activates a copy, and one of the ShowBreakingInfo overloads then
 * fills it. The methods that touch labels or buttons call Init first, which looks the parts up
 * once and keeps references to them. A part the template lacks stays null, and the code using it
 * skips it, so a reduced template still works.
 */
#include "boot/pre_breaking_window.h"

#include <memory>

#include "boot/ui_lookup.h"
#include "engine/scene.h"
#include "engine/ui/button.h"

using boot_ui::Child;
using boot_ui::Label;

namespace {

// The template is the child "prebreaking" of "UI/Canvas" without a dialog
// component: dialogs are copies of the same name beside it.
engine::GameObject* FindTemplate(engine::Transform*& canvas) {
    engine::GameObject* canvasObject = engine::GameObject::Find("UI/Canvas");
    if (!canvasObject || canvasObject->IsDestroyed()) return nullptr;
    canvas = &canvasObject->transform();
    for (int32_t i = 0; i < canvas->childCount(); ++i) {
        engine::GameObject* child = canvas->GetChild(i)->gameObject();
        // Copies carry the template's name, so only the missing component tells them apart.
        // Without that test a dialog already open could be copied, texts and all.
        if (child->name() == "prebreaking" && !child->IsDestroyed() && !child->GetComponent<PreBreakingWindow>())
            return child;
    }
    return nullptr;
}

// Appends to the list, so one vector gathers the dialogs of several roots.
void Collect(engine::GameObject* go, std::vector<PreBreakingWindow*>& out) {
    if (!go || go->IsDestroyed()) return;
    for (PreBreakingWindow* w : go->GetComponentsInChildren<PreBreakingWindow>(true)) out.push_back(w);
}

}  // namespace

PreBreakingWindow* PreBreakingWindow::ShowBreakingWindow() {
    engine::Transform* canvas = nullptr;
    engine::GameObject* original = FindTemplate(canvas);
    if (!original) return nullptr;
    std::shared_ptr<engine::GameObject> copy = engine::Instantiate(original, canvas, false);
    if (!copy) return nullptr;
    // The component goes on the copy, never on the template, or FindTemplate would no longer
    // recognise the template.
    auto* window = copy->AddComponent<PreBreakingWindow>();
    // The template is inactive, so the copy has to be switched on.
    copy->SetActive(true);
    return window;
}

void PreBreakingWindow::CloseBreakingWindow() {
    // Gathers all dialogs first and destroys them afterwards, so nothing is destroyed while the
    // scenes are being walked. The persistent scene is asked for separately from the indexed ones.
    std::vector<PreBreakingWindow*> windows;
    for (int32_t i = 0; i < engine::SceneManager::sceneCount(); ++i)
        if (engine::Scene* scene = engine::SceneManager::GetSceneAt(i))
            for (engine::GameObject* root : scene->GetRootGameObjects()) Collect(root, windows);
    if (engine::Scene* persistent = engine::SceneManager::PersistentScene())
        for (engine::GameObject* root : persistent->GetRootGameObjects()) Collect(root, windows);
    for (PreBreakingWindow* w : windows) engine::Destroy(w->gameObject());
}

// Destroys the whole dialog object, not just this component.
void PreBreakingWindow::CloseMe() { engine::Destroy(gameObject()); }

void PreBreakingWindow::Init() {
    // Runs from Start and from the public methods alike, because a caller may fill the dialog
    // right after creating it, before Start has come. Whichever is first does the lookup.
    if (_isInited) return;
    _isInited = true;
    engine::GameObject* dialog = gameObject();
    _title = Label(Child(dialog, "bg/top/Title"));
    _content = Label(Child(dialog, "Desc/Text"));
    _confirmText = Label(Child(dialog, "Buttons/Confirm/Text"));
    _cancelText = Label(Child(dialog, "Buttons/Cancel/Text"));
    if (engine::GameObject* confirm = Child(dialog, "Buttons/Confirm"))
        _confirm = confirm->GetComponent<engine::ui::Button>();
    // Kept apart from the button reference, so cancel can be hidden even if its object has no
    // Button component.
    _cancelObject = Child(dialog, "Buttons/Cancel");
    if (engine::GameObject* cancel = _cancelObject.get()) _cancel = cancel->GetComponent<engine::ui::Button>();
}

namespace {
void SetText(engine::ui::TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}
}  // namespace

void PreBreakingWindow::ShowBreakingInfo(const std::string& title, const std::string& content,
                                          const std::string& buttonText, Callback confirmCallback) {
    Init();
    SetText(_title.get(), title);
    SetText(_content.get(), content);
    SetText(_confirmText.get(), buttonText);
    boot_ui::SetActive(_cancelObject.get(), false);
    // The null callback still adds a listener to cancel, one that does nothing when invoked.
    AddListeners(std::move(confirmCallback), nullptr);
}

void PreBreakingWindow::ShowBreakingInfo(const std::string& title, const std::string& content,
                                          const std::string& confirmText, const std::string& cancelText,
                                          Callback confirmCallback, Callback cancelCallBack) {
    Init();
    SetText(_title.get(), title);
    SetText(_content.get(), content);
    SetText(_confirmText.get(), confirmText);
    SetText(_cancelText.get(), cancelText);
    AddListeners(std::move(confirmCallback), std::move(cancelCallBack));
}

void PreBreakingWindow::ShowBreakingInfo(Callback confirmCallback, Callback cancelCallBack) {
    Init();
    AddListeners(std::move(confirmCallback), std::move(cancelCallBack));
}

// Does the same as the overload of ShowBreakingInfo that takes only callbacks.
void PreBreakingWindow::RefreshWindowOnClick(Callback confirmCallback, Callback cancelCallBack) {
    Init();
    AddListeners(std::move(confirmCallback), std::move(cancelCallBack));
}

// Each call adds one listener per button, which owns its callback. After calls with A and then B,
// a single click on confirm runs both.
void PreBreakingWindow::AddListeners(Callback confirmCallback, Callback cancelCallBack) {
    // A listener runs its callback only when there is one.
    if (auto* confirm = _confirm.get())
        confirm->onClick.AddListener([cb = std::move(confirmCallback)] {
            if (cb) cb();
        });
    if (auto* cancel = _cancel.get())
        cancel->onClick.AddListener([cb = std::move(cancelCallBack)] {
            if (cb) cb();
        });
}

// Also removes listeners that others added directly through confirm() or cancel().
void PreBreakingWindow::ClearWindowOnClick() {
    Init();
    if (auto* confirm = _confirm.get()) confirm->onClick.RemoveAllListeners();
    if (auto* cancel = _cancel.get()) cancel->onClick.RemoveAllListeners();
}

void PreBreakingWindow::SetContentTextAlign(int32_t alignment) {
    Init();
    if (auto* content = _content.get()) content->alignment = engine::ui::ToTextAnchor(alignment);
}
