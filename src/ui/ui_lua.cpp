// The UI lists and widgets as scripts see them.
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "lua/lua_class.h"
#include "ui/ad_button.h"
#include "ui/button_sprite_swap.h"
#include "ui/event_trigger_listener.h"
#include "ui/list_item.h"
#include "ui/page_view.h"
#include "ui/scroll_pool.h"
#include "ui/scroll_pool_kinds.h"
#include "ui/ui_clip_mask.h"
#include "ui/virtual_list.h"
#include "util/log.h"

namespace {

using engine::GameObject;

// The lengths of the list's layout: scripts cannot give them a value that is not finite.
auto LengthGetter(float VirtualList::*member) {
    // The capture is a pointer to member, not a value, so one helper serves each length and reads
    // the list at the time of the call.
    return [member](const VirtualList& l) { return l.*member; };
}
// Pairs with LengthGetter. NaN and the infinities are refused with a log entry, not a script
// error, so the script runs on; negative lengths pass. The setter writes the field and does
// nothing else, so entries already laid out do not move by this call alone. The field argument
// serves only the message.
auto LengthSetter(float VirtualList::*member, const char* field) {
    return [member, field](VirtualList& l, float v) {
        if (std::isfinite(v)) l.*member = v;
        else
            util::LogError("[VirtualList] {0}: a value that is not finite is refused; the field keeps its value",
                           field);
    };
}

// Scripts get the plain pointer the Ref resolves to at that moment, so they should read the
// property again and not keep the result across frames.
template <class T>
auto RefGetter(engine::Ref<T> ScrollPool::*member) {
    return [member](const ScrollPool& p) { return (p.*member).get(); };
}
// Replaces the reference and nothing more: a pool that was already set up is not rebuilt by this
// assignment.
template <class T>
auto RefSetter(engine::Ref<T> ScrollPool::*member) {
    return [member](ScrollPool& p, T* value) { p.*member = value; };
}

// Binds the list with two kinds of protection. Fields the list settles while it is being created,
// such as layoutType and cellCount, have getters only, and calls that report failure by returning
// false or null are wrapped to throw with a message. The spellings padingHead and padingTail are
// keys that scripts use, so correcting them here would break those scripts.
void BindVirtualList() {
    lua::Enum<VirtualListLayoutType>("VirtualListLayoutType", {{"Horizontal", VirtualListLayoutType::Horizontal},
                                                               {"Vertical", VirtualListLayoutType::Vertical}});
    lua::Class<PrefabInfo>("PrefabInfo")
        .Constructor<>()
        .Field("defaultSize", &PrefabInfo::defaultSize)
        .Property("model", [](const PrefabInfo& p) { return p.model.get(); },
                  [](PrefabInfo& p, GameObject* model) { p.model = model; });
    // There is no constructor because records are made by the list. The gameObject is read-only,
    // since the list attaches and recycles it, and it is null while the record has no object. A
    // script should leave prefabName alone while an object is attached: Fill, Remove and Clear use
    // that name to choose where the object is recycled.
    lua::Class<ListItem>("ListItem")
        .Property("gameObject", [](const ListItem& item) { return item.gameObject.get(); })
        .Field("tag", &ListItem::tag)
        .Field("prefabName", &ListItem::prefabName)
        .Field("index", &ListItem::index)
        .Field("startPos", &ListItem::startPos)
        .Field("endPos", &ListItem::endPos)
        .Field("size", &ListItem::size)
        .Method(
            "Export",
            [](const ListItem& item, lua::LuaRef table) {
                // Export writes into the table the script passed in, and the same table is
                // returned so that the call can be used as an expression. A record without an
                // object makes Export return false, which becomes an error here.
                if (!item.Export(table)) throw std::runtime_error("the record has no object");
                return table;
            },
            "table");
    lua::Class<VirtualList>("VirtualList")
        .Base<engine::Component>()
        .Property("layoutType", [](const VirtualList& l) { return l.layoutType; })
        .Property("padingHead", LengthGetter(&VirtualList::padingHead),
                  LengthSetter(&VirtualList::padingHead, "padingHead"))
        .Property("padingTail", LengthGetter(&VirtualList::padingTail),
                  LengthSetter(&VirtualList::padingTail, "padingTail"))
        .Property("spacing", LengthGetter(&VirtualList::spacing), LengthSetter(&VirtualList::spacing, "spacing"))
        .Property("cellCount", [](const VirtualList& l) { return l.cellCount; })
        .Property("cellSpacing", LengthGetter(&VirtualList::cellSpacing),
                  LengthSetter(&VirtualList::cellSpacing, "cellSpacing"))
        .Field("useMask", &VirtualList::useMask)
        .Field("emptyString", &VirtualList::emptyString)
        .Property("emptyTipTextObject", [](const VirtualList& l) { return l.emptyTipTextObject.get(); })
        .Property("count", &VirtualList::count)
        .Method("SetDelegate", &VirtualList::SetDelegate, "table")
        .Method(
            "Fill",
            [](VirtualList& l, int32_t length, bool keepPosition) {
                // Fill raises a negative length to 0 but has no upper check of its own, so the
                // bound is kept here. A length equal to kMaxLength is accepted.
                if (length > VirtualList::kMaxLength)
                    throw std::length_error("length " + std::to_string(length) + " is over the bound " +
                                            std::to_string(VirtualList::kMaxLength));
                // When an entry names an unknown template, the entries before it are already
                // filled by the time this throws. A script that catches the error is left with a
                // shortened list, not with the previous one.
                if (!l.Fill(length, keepPosition)) throw std::runtime_error("a template name is not registered");
            },
            "length, keepPosition")
        .Method("ResetPosForChanged",
                [](VirtualList& l) {
                    if (!l.ResetPosForChanged()) throw std::runtime_error("a template name is not registered");
                })
        .Method(
            "Insert",
            [](VirtualList& l, int32_t index) {
                // Insert adds one entry, hence the comparison with >=: at kMaxLength - 1 entries
                // one more fits, at kMaxLength none does.
                if (l.count() >= VirtualList::kMaxLength)
                    throw std::length_error("the list holds the most entries, " +
                                            std::to_string(VirtualList::kMaxLength));
                // An unknown template leaves the list as it was. An index outside 0..count is no
                // error: Insert ignores it and returns true, so nothing is thrown.
                if (!l.Insert(index)) throw std::runtime_error("the template name is not registered");
            },
            "index")
        .Method("Remove", &VirtualList::Remove, "index")
        .Method("Clear", &VirtualList::Clear, "destroyPool")
        .Method("ClearPool", &VirtualList::ClearPool)
        .Method("UpdateActiveItem", &VirtualList::UpdateActiveItem)
        .Method("UpdateItemContent", &VirtualList::UpdateItemContent, "index")
        .Method(
            "GetItemByIndex",
            [](const VirtualList& l, int32_t index) {
                auto item = l.GetItemByIndex(index);
                // With five entries, index 5 reports "outside 0..4". GetItemByTag is bound
                // directly, so a tag without a match gives null and no error.
                if (!item)
                    throw std::out_of_range("index " + std::to_string(index) + " is outside 0.." +
                                            std::to_string(l.count() - 1));
                return item;
            },
            "index")
        .Method("GetItemByTag", &VirtualList::GetItemByTag, "tag")
        .Method("MoveToPos", &VirtualList::MoveToPos, "dest")
        .Method("MoveToItem", &VirtualList::MoveToItem, "index")
        .Method("ForceRefreshListPosRange", &VirtualList::ForceRefreshListPosRange)
        .Method("SetEmptyTipStrKey", &VirtualList::SetEmptyTipStrKey, "key, path");
}

// Binds the shared pool interface once, on the base class. The layout methods are virtual, so a
// call through the ScrollPool binding reaches the row, column or grid version of the actual
// object, and the kinds below add only their own fields. A new kind needs its own Class entry with
// ScrollPool as base, placed after it.
void BindScrollPools() {
    lua::Class<ScrollPool::Padding>("ScrollPool.Padding")
        .Constructor<>()
        .Field("left", &ScrollPool::Padding::left)
        .Field("right", &ScrollPool::Padding::right)
        .Field("top", &ScrollPool::Padding::top)
        .Field("bottom", &ScrollPool::Padding::bottom);
    // InitPool is bound twice under one name. A pointer to member carries no default arguments, so
    // the two-argument form needs a lambda that lets C++ supply targetIndex. The state fields,
    // such as curStartIndex and poolSize, are written straight through without any check or
    // refresh.
    lua::Class<ScrollPool>("ScrollPool")
        .Base<engine::Component>()
        .Property("scrollRect", RefGetter(&ScrollPool::scrollRect), RefSetter(&ScrollPool::scrollRect))
        .Property("scrollList", RefGetter(&ScrollPool::scrollList), RefSetter(&ScrollPool::scrollList))
        .Property("prefab", RefGetter(&ScrollPool::prefab), RefSetter(&ScrollPool::prefab))
        .Field("keepPrefab", &ScrollPool::keepPrefab)
        .Field("padding", &ScrollPool::padding)
        .Field("locationOffset", &ScrollPool::locationOffset)
        .Field("cardSize", &ScrollPool::cardSize)
        .Field("curStartIndex", &ScrollPool::curStartIndex)
        .Field("userTargetIndex", &ScrollPool::userTargetIndex)
        .Field("dataNum", &ScrollPool::dataNum)
        .Field("poolSize", &ScrollPool::poolSize)
        .Field("readyBase", &ScrollPool::readyBase)
        .Field("readyStart", &ScrollPool::readyStart)
        .Field("readyData", &ScrollPool::readyData)
        .Method(
            "InitPool", [](ScrollPool& p, int32_t n, ScrollPool::InitFunc f) { p.InitPool(n, std::move(f)); },
            "objNum, initFunc")
        .Method("InitPool", &ScrollPool::InitPool, "objNum, initFunc, targetIndex")
        .Method("OnInitFinish", &ScrollPool::OnInitFinish, "callback")
        .Method("ReloadConfig", &ScrollPool::ReloadConfig)
        .Method("SetListAtIndex", &ScrollPool::SetListAtIndex, "index")
        .Method("GetCurView", &ScrollPool::GetCurView)
        .Method("SetPadding", &ScrollPool::SetPadding, "left, right, top, bottom")
        .Method("SetListPivot", &ScrollPool::SetListPivot)
        .Method("GetTargetPos", &ScrollPool::GetTargetPos, "index")
        .Method("InitListSize", &ScrollPool::InitListSize, "num")
        .Method("GetStartIndex", &ScrollPool::GetStartIndex)
        .Method("InitCardPosAndName", &ScrollPool::InitCardPosAndName, "index, card")
        .Method("GetMaxPoolSize", &ScrollPool::GetMaxPoolSize);
    lua::Class<HorizontalScrollPool>("HorizontalScrollPool").Base<ScrollPool>().Field("spacing", &HorizontalScrollPool::spacing);
    lua::Class<VerticalScrollPool>("VerticalScrollPool").Base<ScrollPool>().Field("spacing", &VerticalScrollPool::spacing);
    // Spacing is a pair here, where the row and column pools have a single length. Axis is bound
    // inside the class because its Horizontal differs from the one in VirtualListLayoutType: here
    // cards fill rows and the list scrolls down, while there the list itself scrolls sideways.
    lua::Class<GridScrollPool>("GridScrollPool")
        .Base<ScrollPool>()
        .Field("spacing", &GridScrollPool::spacing)
        .Field("startAxis", &GridScrollPool::startAxis)
        .Field("column", &GridScrollPool::column)
        .Field("row", &GridScrollPool::row)
        .Enum<GridScrollPool::Axis>("Axis", {{"Horizontal", GridScrollPool::Axis::Horizontal},
                                            {"Vertical", GridScrollPool::Axis::Vertical}});
}

// Binds the remaining components. Names such as targethorizontal and smooting are script keys and
// must stay in step with the scripts. OnPointerUp goes through a lambda so that scripts call it
// without event data, and m_Scrollbar is a property because the member is a reference that has to
// be resolved.
void BindWidgets() {
    lua::Class<PageView>("PageView")
        .Base<engine::Component>()
        .Field("targethorizontal", &PageView::targethorizontal)
        .Field("isDrag", &PageView::isDrag)
        .Field("posList", &PageView::posList)
        .Field("currentPageIndex", &PageView::currentPageIndex)
        .Field("OnPageChanged", &PageView::OnPageChanged)
        .Field("stopMove", &PageView::stopMove)
        .Field("smooting", &PageView::smooting)
        .Field("sensitivity", &PageView::sensitivity)
        .Field("startTime", &PageView::startTime)
        .Property(
            "m_Scrollbar", [](const PageView& p) { return p.m_Scrollbar.get(); },
            [](PageView& p, engine::ui::Scrollbar* s) { p.m_Scrollbar = s; })
        .Field("mTargetValue", &PageView::mTargetValue)
        .Field("mNeedMove", &PageView::mNeedMove)
        .Method("pageTo", &PageView::pageTo, "index, bmove")
        .Method("OnBeginDrag", &PageView::OnBeginDrag, "data")
        .Method("OnEndDrag", &PageView::OnEndDrag, "data")
        .Method("OnPointerUp", [](PageView& p) { p.OnPointerUp(); })
        .Method("OnButtonClick", &PageView::OnButtonClick, "value")
        .Method("BuildPagePositions", &PageView::BuildPagePositions);
    // A script that writes isPressDown changes the flag only; the write itself triggers no press
    // handling.
    lua::Class<ButtonSpriteSwap>("ButtonSpriteSwap")
        .Base<engine::Component>()
        .Field("pressYOffset", &ButtonSpriteSwap::pressYOffset)
        .Field("pressColor", &ButtonSpriteSwap::pressColor)
        .Field("isPressDown", &ButtonSpriteSwap::isPressDown);
    // The corners are not exposed, since Update overwrites them each frame.
    lua::Class<UIClipMask>("UIClipMask").Base<engine::Component>();
    // State goes through the accessor methods, not the raw fields, so whatever the setters do
    // besides storing the value also happens for scripts. The loadTransform reference can be read
    // but not replaced.
    lua::Class<AdButton>("AdButton")
        .Base<engine::ui::Button>()
        .Property("isLoading", &AdButton::isLoading, &AdButton::SetIsLoading)
        .Property("avoidAd", &AdButton::avoidAd, &AdButton::SetAvoidAd)
        .Property("interactable", &AdButton::IsInteractable, &AdButton::SetInteractable)
        .Property("loadTransform", [](const AdButton& b) { return b.loadTransform.get(); })
        .StaticProperty("LOADING_ROTATE", [] { return AdButton::LOADING_ROTATE; });
    // Every Add call appends one more callback, so registering in code that runs repeatedly makes
    // the callback fire several times. The result of Add is dropped and no removal is bound, so
    // scripts should register once per listener.
    lua::Class<EventTriggerListener>("EventTriggerListener")
        .Base<engine::Component>()
        .Static(
            "Get", [](GameObject& go) { return EventTriggerListener::Get(go); }, "gameObject")
        .Method(
            "AddDown", [](EventTriggerListener& l, std::function<void(GameObject*)> f) { l.onDown.Add(std::move(f)); },
            "callback")
        .Method(
            "AddUp", [](EventTriggerListener& l, std::function<void(GameObject*)> f) { l.onUp.Add(std::move(f)); },
            "callback")
        .Method(
            "AddClick",
            [](EventTriggerListener& l, std::function<void(GameObject*)> f) { l.onClick.Add(std::move(f)); },
            "callback")
        .Method(
            "AddEnter",
            [](EventTriggerListener& l, std::function<void(GameObject*)> f) { l.onEnter.Add(std::move(f)); },
            "callback")
        .Method(
            "AddExit", [](EventTriggerListener& l, std::function<void(GameObject*)> f) { l.onExit.Add(std::move(f)); },
            "callback");
}

}  // namespace

// None of the three groups names a class bound by another, so their order is free; within
// BindScrollPools the base comes first.
SALVO_LUA_MODULE(ui) {
    BindVirtualList();
    BindScrollPools();
    BindWidgets();
}
