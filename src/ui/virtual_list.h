#pragma once
// A scroll view turned into a list of any length: a light record per entry,
// positions from per-entry sizes, and real objects only for the entries in
// view, taken from and returned to pools per template name. Content comes from
// a Lua table bound with SetDelegate ("OnGetItemName", "OnGetItemTag",
// "OnGetItemSize", "OnItemEnter", "OnItemLeave", "OnListPosChanged",
// "OnListPosRange"). Positions along the axis grow downward as negative numbers
// in a vertical list and rightward as positive ones in a horizontal list; the
// container position p is the upward offset of a vertical list's content and
// the sideways offset (negative toward later entries) of a horizontal one.
// The settings are read when the component is created (Awake).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ref.h"
#include "scripting/lua_table_delegate.h"
#include "ui/list_item.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

class VirtualList : public engine::Component {
public:
    using ItemPtr = std::shared_ptr<ListItem>;

    VirtualList() = default;
    // Copies keep the settings; the copy builds its own structure when created.
    VirtualList(const VirtualList& other);

    // Settings.
    std::vector<PrefabInfo> modelList;
    VirtualListLayoutType layoutType = VirtualListLayoutType::Horizontal;
    float padingHead = 0.0f;
    float padingTail = 0.0f;
    float spacing = 0.0f;
    int32_t cellCount = 1;
    float cellSpacing = 0.0f;
    bool useMask = true;
    std::string emptyString = "List is empty!";
    engine::Ref<engine::GameObject> emptyTipTextPrefeb;
    engine::Ref<engine::GameObject> emptyTipTextObject;

    // The most entries a list holds (Fill's length, Insert's growth): one record and
    // one delegate round trip each, so a runaway count cannot eat the memory.
    static constexpr int32_t kMaxLength = 1 << 20;

    // Script operations.
    void SetDelegate(lua::LuaTable table);
    // False (one error line, the entries filled so far kept) when the script
    // names a template that was never registered.
    bool Fill(int32_t listLength, bool keepPosition);
    bool ResetPosForChanged() { return Fill(_listLen, true); }
    bool Insert(int32_t index);
    void Remove(int32_t index);
    void Clear(bool destroyPool);
    void ClearPool();
    void UpdateActiveItem();
    void UpdateItemContent(int32_t index);
    // Null for an index outside 0..count-1 (the binding raises it to the script).
    ItemPtr GetItemByIndex(int32_t index) const;
    ItemPtr GetItemByTag(const std::string& tag) const;
    void MoveToPos(float dest);
    void MoveToItem(int32_t index);
    void ForceRefreshListPosRange();
    void SetEmptyTipStrKey(const std::string& key, const std::string& path);

    // State, for tests and tools.
    int32_t count() const { return int32_t(_itemList.size()); }
    const std::vector<ItemPtr>& items() const { return _itemList; }
    int32_t activeItemStartIndex() const { return _activeItemStartIndex; }
    int32_t activeItemEndIndex() const { return _activeItemEndIndex; }
    float totalSize() const { return _totalSize; }
    float viewSize() const { return _viewSize; }
    float containerPosition() const;
    engine::ui::RectTransform* listContainer() const { return _listContainer.get(); }
    engine::Transform* recycledItemViewContainer() const { return _recycledItemViewContainer.get(); }
    // Objects waiting in the pool of a template.
    int32_t pooledCount(const std::string& name) const;
    const std::string& defaultPrefabName() const { return _defaultPrefabName; }

    void Awake() override;
    void OnDestroy() override;
    // A copy of a list shows the copies of templates that were inside the copied tree.
    void RemapReferences(const ObjectRemap& remap) override;

private:
    // Creation.
    void CreateStructure();
    void RegisterTemplates();
    // Layout (virtual_list_layout.cpp).
    float Step(float x) const { return _isVertical ? -x : x; }
    void _RecalPos(int32_t startIndex);
    void _SetContainerSize(float size);
    void _ResetItemPos(ListItem& item);
    int32_t _GetItemIndexAtPosition(float position, int32_t lo, int32_t hi) const;
    void _ShowContentAt(float pos, bool force);
    void EnterItem(const ItemPtr& item);
    void LeaveItem(const ItemPtr& item);
    float _GetItemViewPosition(int32_t index) const;
    void _OnValueChanged();
    // Pools.
    engine::GameObject* _CreatePrefab(const std::string& name);
    void _RecycleItemGameObject(const std::string& name, engine::GameObject* object);
    // The three queries for one record; false when the template name is unknown.
    bool QueryItem(const ItemPtr& item);
    // Script-facing reports (virtual_list_range.cpp).
    void CalListPosRange();
    void ReportListPos(int32_t first, int32_t last);
    void UpdateEmptyTip(int32_t listLength);

    engine::Ref<engine::ui::RectTransform> _listContainer;
    engine::Ref<engine::ui::RectTransform> _viewport;
    engine::Ref<engine::ui::ScrollRect> _scrollRect;
    int32_t _scrollListener = 0;
    bool _isVertical = false;
    engine::Ref<engine::Transform> _recycledItemViewContainer;
    std::map<std::string, PrefabInfo> _prefabMap;
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> _recycledObjectPoolMap;
    std::string _defaultPrefabName;
    std::vector<ItemPtr> _itemList;
    float _totalSize = 0.0f;
    float _viewSize = 0.0f;
    LuaTableDelegate _delegate;
    int32_t _activeItemStartIndex = -1;
    int32_t _activeItemEndIndex = -1;
    bool _hasCalListRange = false;
    int32_t _listLen = 0;
    bool _created = false;
};
