#pragma once
// A horizontal scroll view in pages: after a drag it glides to the nearest
// page (the drag's speed carried on by `sensitivity`), and it can drive a
// scrollbar that snaps to five steps. The page positions are the normalised
// horizontal positions of the content's children, taken when it starts.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/events/event_handlers.h"
#include "engine/ref.h"

namespace engine::ui {
class ScrollRect;
class Scrollbar;
}  // namespace engine::ui

class PageView : public engine::Component,
                 public engine::IBeginDragHandler,
                 public engine::IEndDragHandler,
                 public engine::IPointerUpHandler {
public:
    static constexpr float SMOOTH_TIME = 0.2f;

    PageView() = default;
    PageView(const PageView& other);

    engine::Ref<engine::ui::ScrollRect> rect;
    float targethorizontal = 0.0f;
    bool isDrag = false;
    std::vector<float> posList;
    int32_t currentPageIndex = -1;
    std::function<void(int32_t page)> OnPageChanged;
    bool stopMove = true;
    float smooting = 4.0f;
    float sensitivity = 0.0f;
    float startTime = 0.0f;
    engine::Ref<engine::ui::Scrollbar> m_Scrollbar;
    float startDragHorizontal = 0.0f;
    float mTargetValue = 0.0f;
    bool mNeedMove = false;
    float mMoveSpeed = 0.0f;

    void pageTo(int32_t index, bool bmove);
    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData&) override { OnPointerUp(); }
    void OnPointerUp();
    void OnButtonClick(int32_t value);
    // Measures the pages again (after the content's children changed).
    void BuildPagePositions();

    void Awake() override;
    void Update() override;

private:
    float Position() const;
    void SetPosition(float value);
    void ChangePage(int32_t index);
};
