/*
 * Runs a scrolling list whose entries are records, each of which may or may not hold a game
 * object. Awake builds the viewport, container and recycling parent and then measures the
 * templates, and Fill refuses to work before that. Fill and Insert ask the script delegate for the
 * template, tag and size of an entry; Fill, Insert and Remove then recompute positions and end in
 * _ShowContentAt. Objects leave a record through _RecycleItemGameObject under the template's name,
 * so prefabName must match the attached object. The active index range has to follow each shift of
 * the records.
 */
#include "ui/virtual_list.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "util/log.h"

using engine::GameObject;
using engine::ui::RectTransform;

namespace {

// "modelList": [{"model": "path/of/template"}, ...]; "emptyTipTextPrefeb": a path.
void ReadVirtualList(VirtualList& l, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
    namespace json = engine::json;
    // Only 1 selects Vertical; a missing field or another number gives Horizontal.
    l.layoutType = json::Int(f, "layoutType", 0) == 1 ? VirtualListLayoutType::Vertical : VirtualListLayoutType::Horizontal;
    l.padingHead = json::Float(f, "padingHead", l.padingHead);
    l.padingTail = json::Float(f, "padingTail", l.padingTail);
    l.spacing = json::Float(f, "spacing", l.spacing);
    // A count of 0 in the data becomes 1 here, without the error that Awake logs.
    l.cellCount = std::max(1, json::Int(f, "cellCount", l.cellCount));
    l.cellSpacing = json::Float(f, "cellSpacing", l.cellSpacing);
    l.useMask = json::Bool(f, "useMask", l.useMask);
    l.emptyString = json::String(f, "emptyString", l.emptyString);
    if (const std::string tip = json::String(f, "emptyTipTextPrefeb"); !tip.empty()) l.emptyTipTextPrefeb = ctx.FindObject(tip);
    engine::json::FieldAudit::Note(f, "modelList", engine::json::FieldKind::Array);
    if (auto it = f.FindMember("modelList"); it != f.MemberEnd() && it->value.IsArray())
        for (const auto& entry : it->value.GetArray()) {
            // An entry that is not an object yields an empty path, so it is logged like an unknown
            // template and reading goes on.
            const std::string path = entry.IsObject() ? json::String(entry, "model") : std::string();
            GameObject* model = path.empty() ? nullptr : ctx.FindObject(path);
            // The size stays 0 until RegisterTemplates measures the model.
            if (model) l.modelList.push_back(PrefabInfo{0.0f, model});
            else
                util::LogError("[VirtualList] modelList: no template at '{0}'", path);
        }
}

RectTransform* RectOf(GameObject& go) {
    RectTransform* r = go.GetComponent<RectTransform>();
    return r ? r : go.AddComponent<RectTransform>();
}

}  // namespace

namespace ui {
void RegisterVirtualList() { engine::ComponentRegistry::Register<VirtualList>("VirtualList", ReadVirtualList); }
}  // namespace ui

// Copies the configuration only. Records, pool, template map, delegate and scroll subscription are
// left out because they belong to the source's own child objects; the copy builds its own in
// Awake. A new configuration field must be added here or copies will lose it.
VirtualList::VirtualList(const VirtualList& other)
    : engine::Component(other), modelList(other.modelList), layoutType(other.layoutType), padingHead(other.padingHead),
      padingTail(other.padingTail), spacing(other.spacing), cellCount(other.cellCount), cellSpacing(other.cellSpacing),
      useMask(other.useMask), emptyString(other.emptyString), emptyTipTextPrefeb(other.emptyTipTextPrefeb) {}

// The order matters: CreateStructure sets _isVertical, which RegisterTemplates needs to choose the
// measured axis, and _created comes last because it is what lets Fill run.
void VirtualList::Awake() {
    if (cellCount < 1) {
        util::LogError("[VirtualList] cellCount must be at least 1, not {0}; using 1", cellCount);
        cellCount = 1;
    }
    CreateStructure();
    RegisterTemplates();
    _created = true;
}

void VirtualList::CreateStructure() {
    GameObject& self = *gameObject();
    RectOf(self);
    // A transparent viewport over the whole list, so that drags anywhere reach the scroll view.
    auto viewportObject = GameObject::Create("Viewport", transform());
    RectTransform* viewport = viewportObject->AddComponent<RectTransform>();
    viewport->anchorMin = glm::vec2(0.0f);
    viewport->anchorMax = glm::vec2(1.0f);
    viewport->SetOffsetMin(glm::vec2(0.0f));
    viewport->SetOffsetMax(glm::vec2(0.0f));
    viewportObject->AddComponent<engine::ui::Image>()->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    _viewport = viewport;

    auto recycled = GameObject::Create("Recycled Items", transform());
    // Being inactive, this parent hides whatever is placed under it.
    recycled->SetActive(false);
    _recycledItemViewContainer = &recycled->transform();

    _isVertical = layoutType == VirtualListLayoutType::Vertical;
    // Read after the anchors and offsets are set, since they determine the size. For a viewport of
    // 800 by 600, a vertical list keeps 600.
    const glm::vec2 viewSize = viewport->size();
    _viewSize = _isVertical ? viewSize.y : viewSize.x;

    auto containerObject = GameObject::Create("List Containner", &viewportObject->transform());
    RectTransform* container = containerObject->AddComponent<RectTransform>();
    if (useMask && !viewportObject->GetComponent<engine::ui::RectMask2D>())
        viewportObject->AddComponent<engine::ui::RectMask2D>();
    // A line of no thickness at the viewport's leading edge.
    if (_isVertical) {
        container->anchorMin = {0.0f, 1.0f};
        container->anchorMax = {1.0f, 1.0f};
        container->pivot = {0.5f, 1.0f};
        // The anchors span the full width and the offsets take it away again: at width 300 they
        // are -150 and 150, so 300 - 150 - 150 leaves 0.
        container->SetOffsetMax({-viewSize.x / 2, 0.0f});
        container->SetOffsetMin({viewSize.x / 2, 0.0f});
    } else {
        container->anchorMin = {0.0f, 0.0f};
        container->anchorMax = {0.0f, 1.0f};
        container->pivot = {0.0f, 0.5f};
        container->SetOffsetMax({0.0f, -viewSize.y / 2});
        container->SetOffsetMin({0.0f, viewSize.y / 2});
    }
    container->anchoredPosition = glm::vec2(0.0f);
    containerObject->transform().SetLocalPosition(glm::vec3(0.0f));
    containerObject->transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    containerObject->transform().SetLocalScale(glm::vec3(1.0f));
    _listContainer = container;

    engine::ui::ScrollRect* scroll = GetComponent<engine::ui::ScrollRect>();
    if (!scroll) scroll = self.AddComponent<engine::ui::ScrollRect>();
    scroll->vertical = _isVertical;
    scroll->horizontal = !_isVertical;
    scroll->content = container;
    scroll->viewport = viewport;
    engine::Ref<VirtualList> me(this);
    // The listener holds a Ref and resolves it at each event, so an event that arrives after the
    // list is gone does nothing.
    _scrollListener = scroll->onValueChanged.Add([me](glm::vec2) {
        if (VirtualList* list = me.get()) list->_OnValueChanged();
    });
    _scrollRect = scroll;
}

// Puts each template into a common anchor layout, records its length along the scroll axis and
// hands the template object itself to recycling. Missing or duplicate templates are logged and
// skipped, and the first of two equal names stays.
void VirtualList::RegisterTemplates() {
    for (PrefabInfo& info : modelList) {
        GameObject* model = info.model.get();
        if (!model) {
            util::LogError("[VirtualList] {0}: a template of modelList is missing", name());
            continue;
        }
        const std::string& modelName = model->name();
        if (_prefabMap.count(modelName)) {
            util::LogError("[VirtualList] {0}: two templates are named '{1}'; the second is left out", name(),
                           modelName);
            continue;
        }
        RectTransform* r = RectOf(*model);
        // Taken before the anchors change, because the size depends on them.
        const glm::vec2 size = r->size();
        if (_isVertical) {
            r->anchorMin = r->anchorMax = {0.5f, 1.0f};
            r->pivot = {0.5f, 0.5f};
            // A template of 100 by 40 gets offsets (-50, -40) and (50, 0): same size, top edge on
            // the anchor. Its defaultSize becomes 40.
            r->SetOffsetMin({-size.x / 2, -size.y});
            r->SetOffsetMax({size.x / 2, 0.0f});
        } else {
            r->anchorMin = r->anchorMax = {0.0f, 0.5f};
            r->pivot = {0.5f, 0.5f};
            r->SetOffsetMin({0.0f, -size.y / 2});
            r->SetOffsetMax({size.x, size.y / 2});
        }
        info.defaultSize = _isVertical ? size.y : size.x;
        _prefabMap[modelName] = info;
        // Overwritten on each pass, so with templates A, B and C the default is C.
        _defaultPrefabName = modelName;
        _RecycleItemGameObject(modelName, model);
    }
}

// Passes the template and tip references through the remap, so that a copied hierarchy can refer
// to its own objects; null references are skipped.
void VirtualList::RemapReferences(const ObjectRemap& remap) {
    for (PrefabInfo& info : modelList)
        if (GameObject* model = info.model.get()) info.model = remap(model);
    if (GameObject* tip = emptyTipTextPrefeb.get()) emptyTipTextPrefeb = remap(tip);
}

// The scroll view can outlive the list on the same object or be gone already, hence the check
// before unsubscribing.
void VirtualList::OnDestroy() {
    if (auto* scroll = _scrollRect.get()) scroll->onValueChanged.Remove(_scrollListener);
    ClearPool();
}

void VirtualList::SetDelegate(lua::LuaTable table) { _delegate.Bind(std::move(table)); }

// Position along the scroll axis, 0 before the structure exists. Scrolling forward makes it grow
// in a vertical list and go below 0 in a horizontal one.
float VirtualList::containerPosition() const {
    const RectTransform* c = _listContainer.get();
    if (!c) return 0.0f;
    return _isVertical ? c->anchoredPosition.y : c->anchoredPosition.x;
}

// Fills in a record from the delegate, using the default template, an empty tag and the template's
// size where a function is missing. The index must be set beforehand, as the script receives the
// record. An unknown template returns false with the record's fields unchanged.
bool VirtualList::QueryItem(const ItemPtr& record) {
    static const std::string kName = "OnGetItemName", kTag = "OnGetItemTag", kSize = "OnGetItemSize";
    ListItem& item = *record;
    std::string prefab = _defaultPrefabName;
    if (_delegate.HasFunc(kName)) prefab = _delegate.CallLua<std::string>(kName, record);
    const auto found = _prefabMap.find(prefab);
    if (found == _prefabMap.end()) {
        util::LogError("[VirtualList] {0}: no template named '{1}' for entry {2}", name(), prefab, item.index);
        return false;
    }
    item.prefabName = std::move(prefab);
    // The tag and size functions get no arguments, so a script has to remember the entry from the
    // OnGetItemName call just before.
    item.tag = _delegate.HasFunc(kTag) ? _delegate.CallLua<std::string>(kTag) : std::string();
    item.size = found->second.defaultSize;
    if (_delegate.HasFunc(kSize)) {
        const float size = _delegate.CallLua<float>(kSize);
        // A size that is not a finite length would break every position after it.
        if (std::isfinite(size) && size >= 0.0f) item.size = size;
        else
            util::LogError(
                "[VirtualList] {0}: OnGetItemSize gave {1} for entry {2}, not a finite length; it takes the "
                "template's {3}",
                name(), size, item.index, item.size);
    }
    return true;
}

// Rebuilds the list for a new length, reusing existing records. It returns false before Awake has
// finished or when an entry's template is unknown; in the second case the entries before it remain
// and are shown.
bool VirtualList::Fill(int32_t listLength, bool keepPosition) {
    if (!_created) {
        util::LogError("[VirtualList] {0}: Fill before the list was created", name());
        return false;
    }
    listLength = std::max(0, listLength);
    _listLen = listLength;
    if (!_hasCalListRange) CalListPosRange();
    if (auto* scroll = _scrollRect.get()) scroll->StopMovement();
    // Walks backwards so that erasing does not shift records still to be visited. Going from 10 to
    // 6 entries erases 9 down to 6; the others stay without objects.
    for (int32_t i = int32_t(_itemList.size()) - 1; i >= 0; --i) {
        ListItem& item = *_itemList[size_t(i)];
        if (GameObject* go = item.gameObject.get()) _RecycleItemGameObject(item.prefabName, go);
        item.gameObject = nullptr;
        if (i >= listLength) _itemList.erase(_itemList.begin() + i);
    }
    bool ok = true;
    _itemList.reserve(size_t(listLength));
    for (int32_t i = 0; i < listLength; ++i) {
        if (size_t(i) == _itemList.size()) _itemList.push_back(std::make_shared<ListItem>());
        _itemList[size_t(i)]->index = i;
        if (!QueryItem(_itemList[size_t(i)])) {
            _itemList.resize(size_t(i));  // keep what was filled; the rest cannot be shown
            ok = false;
            break;
        }
    }
    _RecalPos(0);
    float target = 0.0f;
    if (keepPosition) {
        const float p = containerPosition();
        // With content of 1000 and a view of 400, a vertical list is held to 0..600, so 700
        // becomes 600; a horizontal one is held to -600..0.
        target = _isVertical ? std::max(0.0f, std::min(p, _totalSize - _viewSize))
                             : std::max(_viewSize - _totalSize, std::min(p, 0.0f));
    }
    // All objects were given back above, so there is no old range left to compare with.
    _activeItemStartIndex = _activeItemEndIndex = -1;
    _ShowContentAt(target, false);
    UpdateEmptyTip(listLength);
    return ok;
}

bool VirtualList::Insert(int32_t index) {
    if (index < 0 || index > count()) return true;
    auto item = std::make_shared<ListItem>();
    item->index = index;
    // Queried before the record joins the list, so a failure leaves the list as it was.
    if (!QueryItem(item)) return false;
    _itemList.insert(_itemList.begin() + index, item);
    // The records of the old range from `index` on moved one place on: widen the
    // old range so the one pushed past its end gives its object back.
    if (_activeItemEndIndex >= index) ++_activeItemEndIndex;
    // From an old range 2..5, inserting at 3 gives 2..6, and inserting at 0 gives 3..6.
    if (_activeItemStartIndex > index) ++_activeItemStartIndex;
    _RecalPos(index);
    _ShowContentAt(containerPosition(), true);
    return true;
}

void VirtualList::Remove(int32_t index) {
    if (index < 0 || index >= count()) return;
    ListItem& item = *_itemList[size_t(index)];
    if (GameObject* go = item.gameObject.get()) _RecycleItemGameObject(item.prefabName, go);
    item.gameObject = nullptr;
    _itemList.erase(_itemList.begin() + index);
    // The records of the old range after `index` moved one place back: narrow
    // the old range with them so the ones that leave the view give their objects back.
    if (_activeItemStartIndex > index) --_activeItemStartIndex;
    // From an old range 2..5, removing 3 gives 2..4, and removing 0 gives 1..4. Removing the only
    // entry of 0..0 leaves 0..-1, an empty range.
    if (_activeItemEndIndex >= index) --_activeItemEndIndex;
    _RecalPos(index);
    _ShowContentAt(containerPosition(), true);
}

// Drops the records but keeps recycled objects whatever the argument says; ClearPool is the call
// that destroys them.
void VirtualList::Clear(bool /*destroyPool*/) {
    for (const ItemPtr& item : _itemList)
        if (GameObject* go = item->gameObject.get()) {
            _RecycleItemGameObject(item->prefabName, go);
            item->gameObject = nullptr;
        }
    _itemList.clear();
    _totalSize = 0.0f;
    _SetContainerSize(0.0f);
}

// Destroys what the pool holds; objects attached to records are not in it and stay.
void VirtualList::ClearPool() {
    for (auto& [templateName, objects] : _recycledObjectPoolMap)
        for (auto& object : objects) engine::Destroy(object.get());
    _recycledObjectPoolMap.clear();
}

void VirtualList::UpdateActiveItem() {
    static const std::string kEnter = "OnItemEnter";
    if (_activeItemStartIndex < 0) return;
    // The range may change under a callback: read its end each time.
    for (int32_t i = _activeItemStartIndex; i <= _activeItemEndIndex && i < count(); ++i)
        _delegate.Action(kEnter, _itemList[size_t(i)]);
}

void VirtualList::UpdateItemContent(int32_t index) {
    static const std::string kEnter = "OnItemEnter";
    if (index < 0 || index >= count()) return;
    // Copying the shared pointer keeps the record alive if the callback removes the entry.
    const ItemPtr item = _itemList[size_t(index)];
    if (item->gameObject.get()) _delegate.Action(kEnter, item);
}

VirtualList::ItemPtr VirtualList::GetItemByIndex(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return _itemList[size_t(index)];
}

VirtualList::ItemPtr VirtualList::GetItemByTag(const std::string& tag) const {
    for (const ItemPtr& item : _itemList)
        if (item->tag == tag) return item;
    return nullptr;
}

void VirtualList::MoveToPos(float dest) {
    if (!std::isfinite(dest)) {
        util::LogError("[VirtualList] {0}: MoveToPos to {1}, not a finite position; the list stays", name(), dest);
        return;
    }
    _ShowContentAt(dest, false);
}

// Goes straight to _ShowContentAt, without the finite check of MoveToPos and without checking the
// index here.
void VirtualList::MoveToItem(int32_t index) { _ShowContentAt(_GetItemViewPosition(index) + Step(padingHead), false); }

// Uses find because operator[] would add an empty pool for an unknown name.
int32_t VirtualList::pooledCount(const std::string& templateName) const {
    const auto it = _recycledObjectPoolMap.find(templateName);
    return it == _recycledObjectPoolMap.end() ? 0 : int32_t(it->second.size());
}
