// What the virtual list reports to its script beside the entries: the visible
// range, the canvas positions of the view's two ends, and the empty-list tip.
#include "engine/render/camera.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_camera.h"
#include "ui/virtual_list.h"
#include "util/log.h"

using engine::GameObject;
using engine::ui::RectTransform;

// Passes the list's state to the script and manages the tip shown for an empty list. The range
// report forwards the indices it is given, while CalListPosRange projects the viewport through the
// UI camera and sends two canvas points. The tip is created on first need and from then on only
// shown or hidden, with emptyString holding its text until it exists.
void VirtualList::ReportListPos(int32_t first, int32_t last) {
    static const std::string kChanged = "OnListPosChanged";
    _delegate.Action(kChanged, first, last);
}

void VirtualList::CalListPosRange() {
    static const std::string kRange = "OnListPosRange";
    if (!_delegate.HasFunc(kRange)) return;
    GameObject* cameraObject = GameObject::Find("UI/UICamera");
    const engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    GameObject* canvasObject = GameObject::Find("UI/Canvas");
    const RectTransform* canvasRect = canvasObject ? canvasObject->GetComponent<RectTransform>() : nullptr;
    // Without a canvas rect the screen size stands in as the scale for the projected point.
    const glm::vec2 canvasSize = canvasRect ? canvasRect->size()
                                            : glm::vec2(float(engine::Screen::width()), float(engine::Screen::height()));
    const RectTransform* viewport = _viewport.get();
    if (!viewport) return;
    const glm::vec3 v = engine::ui::UICamera::WorldToViewportPoint(camera, engine::ui::UICamera::WorldPosition(*viewport));
    const float x = v.x * canvasSize.x, y = v.y * canvasSize.y;
    float c = 0.0f;
    for (const PrefabInfo& info : modelList)
        if (info.model.get()) {
            // Half the default size of the first template that still has a model; it stays 0 if
            // none has.
            c = info.defaultSize / 2;
            break;
        }
    const glm::vec2 viewSize = viewport->size();
    // Also refreshes the view size that the visible-range search and the scroll limits use.
    _viewSize = _isVertical ? viewSize.y : viewSize.x;
    const float h = _viewSize / 2;
    // The points lie half an entry inside the view's ends, taking the projected point as its
    // middle. Vertical with y 500, view 400 and default size 100: first is at 650 and last at 350.
    const glm::vec3 first = _isVertical ? glm::vec3(x, y + h - c, v.z) : glm::vec3(x - h + c, y, v.z);
    const glm::vec3 last = _isVertical ? glm::vec3(x, y - h + c, v.z) : glm::vec3(x + h - c, y, v.z);
    _delegate.Action(kRange, first, last);
    _hasCalListRange = true;
}

void VirtualList::ForceRefreshListPosRange() {
    static const std::string kChanged = "OnListPosChanged";
    // Cleared first, so the flag stays false if CalListPosRange returns early. The indices sent
    // below are the stored ones, not a new search.
    _hasCalListRange = false;
    CalListPosRange();
    if (_delegate.HasFunc(kChanged)) ReportListPos(_activeItemStartIndex, _activeItemEndIndex);
}

namespace {

engine::ui::TextLabel* LabelAt(GameObject& root, const std::string& path) {
    engine::Transform* child = root.transform().Find(path);
    return child ? child->GetComponent<engine::ui::TextLabel>() : nullptr;
}

}  // namespace

void VirtualList::UpdateEmptyTip(int32_t listLength) {
    GameObject* tipTemplate = emptyTipTextPrefeb.get();
    if (!tipTemplate) return;
    GameObject* tip = emptyTipTextObject.get();
    if (listLength != 0) {
        if (tip) tip->SetActive(false);
        return;
    }
    if (!tip) {
        auto copy = engine::Instantiate(tipTemplate, transform(), false);
        if (!copy) return;
        tip = copy.get();
        emptyTipTextObject = tip;
        // The text is written only when the tip is created here; a tip object that was already
        // assigned keeps its own.
        if (auto* label = LabelAt(*tip, "Text")) label->text = emptyString;
    }
    tip->SetActive(true);
}

void VirtualList::SetEmptyTipStrKey(const std::string& key, const std::string& path) {
    emptyString = key;
    if (GameObject* tip = emptyTipTextObject.get()) {
        if (auto* label = LabelAt(*tip, path)) label->text = key;
        else
            util::LogError("[VirtualList] SetEmptyTipStrKey: no text at '{0}' of the tip", path);
    }
}
