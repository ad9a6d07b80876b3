#pragma once
// Pooled scrolling lists of same-sized cards, 1-based: just enough cards to
// cover the view plus a line, placed by index; scrolling moves cards from the
// end that left the view to the end that came into it, first in first out,
// and asks the script to refill each moved card. ScrollPool holds the
// mechanics; HorizontalScrollPool, VerticalScrollPool and GridScrollPool
// (scroll_pool_kinds.h) supply the geometry. Every card carries a transparency
// group: an idle card is invisible (alpha 0) and takes no touches.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ref.h"

namespace engine::ui {
class CanvasGroup;
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

class ScrollPool : public engine::Component {
public:
    struct Padding {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
    };
    using CardHandle = engine::Ref<engine::ui::CanvasGroup>;
    using InitFunc = std::function<void(int32_t index, engine::GameObject* card)>;

    ScrollPool() = default;
    ScrollPool(const ScrollPool& other);

    engine::Ref<engine::GameObject> scrollRect;  // carries the scroll view; its rectangle is the view
    engine::Ref<engine::GameObject> scrollList;  // the scrolled content; cards are its children
    engine::Ref<engine::GameObject> prefab;      // the card template
    bool keepPrefab = true;                      // false: the template is the first pooled card
    Padding padding;
    float locationOffset = 0.0f;
    glm::vec2 cardSize{0.0f};
    std::deque<CardHandle> pool;
    std::map<int32_t, CardHandle> curCards;
    int32_t curStartIndex = 1;
    int32_t userTargetIndex = 0;
    int32_t dataNum = 0;
    int32_t poolSize = 0;
    bool readyBase = false, readyStart = false, readyData = false;
    InitFunc userInitFunc;
    std::function<void()> userInitFinishCb;

    void InitPool(int32_t objNum, InitFunc initFunc, int32_t targetIndex = 0);
    void OnInitFinish(std::function<void()> callback) { userInitFinishCb = std::move(callback); }
    void ReloadConfig();
    void SetListAtIndex(int32_t index);
    std::vector<int32_t> GetCurView() const;
    void SetPadding(int32_t left, int32_t right, int32_t top, int32_t bottom) { padding = {left, right, top, bottom}; }

    // Geometry, supplied by the kinds of pool.
    virtual void SetListPivot() {}
    virtual glm::vec2 GetTargetPos(int32_t /*index*/) { return glm::vec2(0.0f); }
    virtual void InitListSize(int32_t /*num*/) {}
    virtual int32_t GetStartIndex() { return 1; }
    virtual void InitCardPosAndName(int32_t /*index*/, engine::GameObject* /*card*/) {}
    virtual int32_t GetMaxPoolSize() { return 1; }

    void OnEnable() override;
    void OnDestroy() override;
    void RemapReferences(const ObjectRemap& remap) override;

protected:
    engine::ui::RectTransform* viewRect() const;
    engine::ui::RectTransform* contentRect() const;

private:
    engine::Task<> StartUp();
    void StartStartUp();
    void Initialize();
    int32_t ViewStartIndex();
    void PlaceCard(int32_t index);
    void ReleaseCard(int32_t index);
    void ReleaseAll();
    void OnScroll();
    void Unsubscribe();

    engine::Ref<engine::ui::ScrollRect> subscribed_;
    int32_t listener_ = 0;
    bool startingUp_ = false;
};
