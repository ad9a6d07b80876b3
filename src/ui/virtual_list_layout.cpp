// The virtual list's geometry: line positions, the visible range, and the
// pools that objects go back to when their entries leave the view.
#include <algorithm>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui/virtual_list.h"
#include "util/log.h"

using engine::GameObject;
using engine::ui::RectTransform;

// Turns entry sizes into positions along the scroll axis and keeps objects only for the entries in
// view. _RecalPos writes each record's index, startPos and endPos; the search and the placing read
// them, so it has to run after sizes or order change and before content is shown. _ShowContentAt
// then finds the visible range, sends leaving entries' objects to the pools, fills entering
// entries from them and reports the range. The stored active range links one call to the next,
// since it tells which entries may still hold objects.
void VirtualList::_RecalPos(int32_t startIndex) {
    // Positions can only be resumed at the start of a line, so the index is rounded down: with 3
    // cells, index 5 becomes 3 and continues from the end of entry 2.
    if (cellCount > 1) startIndex = cellCount * (startIndex / cellCount);
    const int32_t n = count();
    startIndex = std::clamp(startIndex, 0, std::max(0, n));
    float pos = startIndex < 1 ? Step(padingHead) : _itemList[size_t(startIndex - 1)]->endPos + Step(spacing);
    for (int32_t i = startIndex; i < n; ++i) {
        ListItem& item = *_itemList[size_t(i)];
        item.index = i;
        item.startPos = pos;
        item.endPos = pos + Step(item.size);
        if (item.gameObject.get()) _ResetItemPos(item);
        // The position advances once per line, after its last cell, so that cell's size sets the
        // line's length. An incomplete last line advances too.
        if (cellCount == 1 || (i + 1) % cellCount == 0 || i == n - 1) pos += Step(item.size + spacing);
    }
    // Takes back the spacing added after the last line. Vertical, head 10, tail 5, spacing 2,
    // sizes 20 and 30: the entries span -10 to -30 and -32 to -62, and the total is 67.
    if (n >= 1) pos -= Step(spacing);
    _totalSize = std::abs(pos + Step(padingTail));
    _SetContainerSize(_totalSize);
}

void VirtualList::_SetContainerSize(float size) {
    if (RectTransform* c = _listContainer.get())
        c->SetSizeWithCurrentAnchors(_isVertical ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, size);
}

void VirtualList::_ResetItemPos(ListItem& item) {
    GameObject* go = item.gameObject.get();
    RectTransform* r = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!r) return;
    const glm::vec2 size = r->size();
    const float c = _isVertical ? size.x : size.y;
    // Centres the line's cells around zero. With 3 cells, a cross size of 100 and cellSpacing 10,
    // the values are 110, 0 and -110; the vertical case negates them so that cells run left to
    // right. It relies on item.index being current.
    const float cross = (c + cellSpacing) * ((float(cellCount) - 1.0f) * 0.5f - float(item.index % cellCount));
    r->anchoredPosition = _isVertical ? glm::vec2(-cross, item.startPos - item.size * 0.5f)
                                      : glm::vec2(item.startPos + item.size * 0.5f, cross);
}

// Binary search for the first entry whose end lies beyond the position, so a position inside a gap
// yields the entry after it. It needs endPos ordered along the axis. If no entry qualifies the
// result is hi, and an empty range (hi of -1) returns lo.
int32_t VirtualList::_GetItemIndexAtPosition(float position, int32_t lo, int32_t hi) const {
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const float end = _itemList[size_t(mid)]->endPos;
        if (_isVertical ? end >= position : end < position) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

void VirtualList::_ShowContentAt(float pos, bool force) {
    const glm::vec2 at = _isVertical ? glm::vec2(0.0f, pos) : glm::vec2(pos, 0.0f);
    // The list deals with its own moves here: the scroll view need not report them back.
    if (auto* scroll = _scrollRect.get(); scroll && scroll->content.get() == _listContainer.get())
        scroll->SetContentAnchoredPositionWithoutNotify(at);
    else if (RectTransform* c = _listContainer.get())
        c->anchoredPosition = at;
    const int32_t n = count();
    int32_t first = _GetItemIndexAtPosition(-pos, 0, n - 1);
    int32_t last = _GetItemIndexAtPosition(Step(_viewSize) - pos, 0, n - 1);
    if (cellCount > 1) {
        first = cellCount * (first / cellCount);
        last = std::min(n - 1, cellCount * (last / cellCount) + cellCount - 1);
    }
    const int32_t oldFirst = _activeItemStartIndex, oldLast = _activeItemEndIndex;
    _activeItemStartIndex = first;
    _activeItemEndIndex = last;
    if (!force && first == oldFirst && last == oldLast) {
        ReportListPos(oldFirst, oldLast);
        return;
    }
    // Callbacks may change the list: bounds are checked against its size each time.
    for (int32_t i = oldLast; i >= oldFirst && i >= 0; --i)
        if (i < count() && (i < first || i > last)) LeaveItem(_itemList[size_t(i)]);
    for (int32_t i = std::max(0, first); i <= last; ++i)
        if (i < count()) EnterItem(_itemList[size_t(i)]);
    ReportListPos(first, last);
}

void VirtualList::EnterItem(const ItemPtr& item) {
    static const std::string kEnter = "OnItemEnter";
    if (item->gameObject.get()) return;
    GameObject* go = _CreatePrefab(item->prefabName);
    // The record stays without an object, so a later pass over it tries again.
    if (!go) return;
    item->gameObject = go;
    _ResetItemPos(*item);
    _delegate.Action(kEnter, item);
}

void VirtualList::LeaveItem(const ItemPtr& item) {
    static const std::string kLeave = "OnItemLeave";
    GameObject* go = item->gameObject.get();
    if (!go) return;
    // The object goes back under prefabName, so that name must not change while the record holds
    // an object. The script is called after the record has let go of it.
    _RecycleItemGameObject(item->prefabName, go);
    item->gameObject = nullptr;
    _delegate.Action(kLeave, item);
}

float VirtualList::_GetItemViewPosition(int32_t index) const {
    const int32_t n = count();
    if (n == 0) return 0.0f;
    const float s = _itemList[size_t(std::clamp(index, 0, n - 1))]->startPos;
    if (_isVertical) return s > 0.0f ? 0.0f : std::min(_totalSize - _viewSize, -s);
    // The inner min keeps the lower bound at or below 0 when the content is shorter than the view,
    // as std::clamp requires. With total 500, view 200 and a start of 400 the result is -300, the
    // furthest scroll.
    return std::clamp(-s, std::min(_viewSize - _totalSize, 0.0f), 0.0f);
}

void VirtualList::_OnValueChanged() { _ShowContentAt(containerPosition(), false); }

GameObject* VirtualList::_CreatePrefab(const std::string& templateName) {
    GameObject* go = nullptr;
    auto& pool = _recycledObjectPoolMap[templateName];
    while (!go && !pool.empty()) {  // a pooled object destroyed by someone else is skipped
        go = pool.back().get();
        pool.pop_back();
    }
    if (go) {
        go->SetActive(true);
    } else {
        const auto info = _prefabMap.find(templateName);
        GameObject* model = info != _prefabMap.end() ? info->second.model.get() : nullptr;
        auto copy = model ? engine::Instantiate(model, _listContainer ? _listContainer->transform() : nullptr) : nullptr;
        if (!copy) {
            util::LogError("[VirtualList] {0}: the template '{1}' is gone; the entry shows nothing", name(),
                           templateName);
            return nullptr;
        }
        go = copy.get();
    }
    if (RectTransform* c = _listContainer.get()) go->transform().SetParent(c->transform(), false);
    return go;
}

// Pools are keyed by template name and _CreatePrefab does not check what it takes out, so an
// object must return under the name it was made from.
void VirtualList::_RecycleItemGameObject(const std::string& templateName, GameObject* object) {
    if (!object) return;
    if (engine::Transform* recycled = _recycledItemViewContainer.get()) object->transform().SetParent(recycled, false);
    _recycledObjectPoolMap[templateName].push_back(object);
}
