/*
 * Shows a long list with a limited set of cards that move from index to index. Setup waits for
 * three flags: readyBase and readyStart come from the StartUp coroutine, readyData from InitPool,
 * and whichever side finishes last gets Initialize to do its work. Initialize sizes the content,
 * places the first window of cards and subscribes to the scroll view. From then on OnScroll shifts
 * the window, with curCards holding the shown cards by index and pool the idle ones. Sizes and
 * positions come from the virtual geometry methods.
 */
#include "ui/scroll_pool.h"

#include "engine/task.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "util/log.h"

using engine::GameObject;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

// Only references and layout settings are copied; cards, data, callbacks and ready flags belong to
// one running list.
ScrollPool::ScrollPool(const ScrollPool& other)
    : engine::Component(other), scrollRect(other.scrollRect), scrollList(other.scrollList), prefab(other.prefab),
      keepPrefab(other.keepPrefab), padding(other.padding), locationOffset(other.locationOffset) {}

RectTransform* ScrollPool::viewRect() const {
    GameObject* go = scrollRect.get();
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

RectTransform* ScrollPool::contentRect() const {
    GameObject* go = scrollList.get();
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

void ScrollPool::OnEnable() {
    if (!readyBase) StartStartUp();
}

void ScrollPool::OnDestroy() { Unsubscribe(); }

void ScrollPool::StartStartUp() {
    // An inactive component starts nothing here; OnEnable tries again because readyBase is still
    // false.
    if (startingUp_ || !isActiveAndEnabled()) return;
    StartCoroutine(StartUp());
}

engine::Task<> ScrollPool::StartUp() {
    if (!scrollRect.get() || !scrollList.get() || !prefab.get()) co_return;
    startingUp_ = true;
    // This is set before the wait so that an InitPool arriving meanwhile starts no second run; its
    // Initialize returns because readyStart is not yet set, and the end of this coroutine calls it
    // again.
    readyBase = true;
    SetListPivot();
    SetListAtIndex(1);
    // Layout sizes are valid once the frame is laid out.
    co_await engine::WaitForEndOfFrame();
    startingUp_ = false;
    // The objects are fetched again because they may have been destroyed during the wait.
    GameObject* card = prefab.get();
    GameObject* list = scrollList.get();
    if (!card || !list) co_return;
    card->SetActive(true);
    CanvasGroup* group = card->GetComponent<CanvasGroup>();
    if (!group) group = card->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    if (RectTransform* r = card->GetComponent<RectTransform>()) {
        cardSize = r->size();
        r->pivot = {0.0f, 1.0f};
    }
    // readyStart is still false only on the first run, so a start after ReloadConfig does not pool
    // the template twice.
    if (!keepPrefab && !readyStart) {
        pool.push_back(group);
        card->transform().SetParent(&list->transform(), false);
    }
    readyStart = true;
    Initialize();
}

void ScrollPool::InitPool(int32_t objNum, InitFunc initFunc, int32_t targetIndex) {
    // Shown cards go back to the pool first, so the new data refills them instead of leaving cards
    // of the old data in place.
    ReleaseAll();
    userInitFunc = std::move(initFunc);
    dataNum = objNum;
    userTargetIndex = targetIndex;
    readyData = true;
    if (readyBase) Initialize();
    else StartStartUp();
}

void ScrollPool::ReloadConfig() {
    readyBase = false;
    Unsubscribe();
}

void ScrollPool::SetListAtIndex(int32_t index) {
    // Index 0 means keep the present scroll position, which is also InitPool's default target.
    if (index == 0) return;
    if (RectTransform* content = contentRect()) content->anchoredPosition = GetTargetPos(index);
}

// Caps the first index so that the window ends at the last entry: with 20 entries and 6 cards the
// cap is 15, so a geometry result of 18 becomes 15 and the window is 15 to 20.
int32_t ScrollPool::ViewStartIndex() {
    const int32_t s = GetStartIndex();
    const int32_t m = dataNum - poolSize + 1;
    if (m < s) return m;
    return s < 2 ? 1 : s;
}

// With more entries than cards this is a window from curStartIndex; otherwise it is the whole
// list, whatever curStartIndex holds.
std::vector<int32_t> ScrollPool::GetCurView() const {
    std::vector<int32_t> view;
    if (poolSize < dataNum)
        for (int32_t i = 0; i < poolSize; ++i) view.push_back(curStartIndex + i);
    else
        for (int32_t i = 1; i <= dataNum; ++i) view.push_back(i);
    return view;
}

// The order matters. The pool size comes first because ViewStartIndex needs it and the grid fixes
// its line length there. The content is sized before it is positioned, since target positions are
// limited by its size, and the start index is read from that position.
void ScrollPool::Initialize() {
    if (!readyBase || !readyStart || !readyData) return;
    poolSize = GetMaxPoolSize();
    InitListSize(dataNum);
    SetListAtIndex(userTargetIndex);
    curStartIndex = ViewStartIndex();
    for (int32_t index : GetCurView()) PlaceCard(index);
    // Removing the former listener first leaves one subscription however often the list is set up.
    Unsubscribe();
    GameObject* view = scrollRect.get();
    engine::ui::ScrollRect* scroll = view ? view->GetComponent<engine::ui::ScrollRect>() : nullptr;
    if (scroll) {
        engine::Ref<ScrollPool> self(this);
        listener_ = scroll->onValueChanged.Add([self](glm::vec2) {
            if (ScrollPool* p = self.get()) p->OnScroll();
        });
        subscribed_ = scroll;
    } else {
        util::LogError("Can not find componenet <ScrollRect> in gameObject 'scrollRect'");
    }
    if (userInitFinishCb) userInitFinishCb();
}

void ScrollPool::Unsubscribe() {
    // The listener is removed from the scroll view it was added to, even if scrollRect now refers
    // to another object.
    if (auto* scroll = subscribed_.get()) scroll->onValueChanged.Remove(listener_);
    subscribed_ = nullptr;
    listener_ = 0;
}

void ScrollPool::PlaceCard(int32_t index) {
    GameObject* list = scrollList.get();
    if (!list) return;
    // The lookup inserts an empty handle for an index not yet shown, so the failure branch below
    // has to erase it. A live card already at this index skips the fetching and is only refilled.
    CardHandle& slot = curCards[index];
    if (!slot.get()) {
        CanvasGroup* group = nullptr;
        while (!group && !pool.empty()) {  // a card destroyed by someone else is skipped
            group = pool.front().get();
            pool.pop_front();
        }
        if (!group) {
            GameObject* model = prefab.get();
            auto copy = model ? engine::Instantiate(model, &list->transform()) : nullptr;
            group = copy ? copy->GetComponent<CanvasGroup>() : nullptr;
            if (copy && !group) group = copy->AddComponent<CanvasGroup>();
        }
        if (!group) {
            curCards.erase(index);
            util::LogError("[ScrollPool] {0}: no card template to show index {1}", name(), index);
            return;
        }
        GameObject* card = group->gameObject();
        if (!card->activeSelf()) card->SetActive(true);
        card->transform().SetParent(&list->transform(), false);
        if (RectTransform* r = card->GetComponent<RectTransform>()) {
            // The geometry methods count card positions from the content's top left corner, so
            // both anchors go there.
            r->anchorMin = r->anchorMax = {0.0f, 1.0f};
            r->sizeDelta = cardSize;
        }
        slot = group;
    }
    CanvasGroup* group = slot.get();
    GameObject* card = group->gameObject();
    InitCardPosAndName(index, card);
    // The sibling index is relative to curStartIndex, so callers must update that before placing a
    // card.
    card->transform().SetSiblingIndex(index - curStartIndex);
    if (userInitFunc) userInitFunc(index, card);
    // The card becomes visible only after the callback has filled it.
    group->alpha = 1.0f;
    group->blocksRaycasts = true;
}

void ScrollPool::ReleaseCard(int32_t index) {
    const auto it = curCards.find(index);
    if (it == curCards.end()) return;
    // An idle card stays active and is only hidden; a destroyed one just loses its entry.
    if (CanvasGroup* group = it->second.get()) {
        group->alpha = 0.0f;
        group->blocksRaycasts = false;
        group->gameObject()->SetName("objCached");
        pool.push_back(group);
    }
    curCards.erase(it);
}

void ScrollPool::ReleaseAll() {
    // The indices are copied first because ReleaseCard erases from the map being walked.
    std::vector<int32_t> live;
    for (const auto& [index, card] : curCards) live.push_back(index);
    for (int32_t index : live) ReleaseCard(index);
}

void ScrollPool::OnScroll() {
    // With no more entries than cards, all entries are already placed.
    if (poolSize >= dataNum) return;
    const int32_t target = ViewStartIndex();
    while (curStartIndex > target) {
        ReleaseCard(curStartIndex + poolSize - 1);
        --curStartIndex;
        PlaceCard(curStartIndex);
    }
    // Each step releases a card before placing one, so the freed card can be reused at the other
    // end. With cards 5 to 10 and target 7, 5 leaves and 11 comes, then 6 leaves and 12 comes.
    while (curStartIndex < target) {
        ReleaseCard(curStartIndex);
        ++curStartIndex;
        PlaceCard(curStartIndex + poolSize - 1);
    }
}

void ScrollPool::RemapReferences(const ObjectRemap& remap) {
    for (auto* ref : {&scrollRect, &scrollList, &prefab})
        if (GameObject* go = ref->get()) *ref = remap(go);
}
