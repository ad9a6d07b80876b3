/*
 * Moves a scroll view between normalised page positions and, separately, a scrollbar between five
 * fixed values. BuildPagePositions fills posList, from which drags and pageTo choose the target.
 * Update then glides toward targethorizontal while no drag is on and stopMove is false. The
 * scrollbar has its own target and flag, mTargetValue and mNeedMove, so both motions can run in
 * the same frame.
 */
#include "ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/smooth_damp.h"
#include "util/log.h"

namespace {

void ReadPageView(PageView& p, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
    p.smooting = engine::json::Float(f, "smooting", p.smooting);
    p.sensitivity = engine::json::Float(f, "sensitivity", p.sensitivity);
    const std::string bar = engine::json::String(f, "m_Scrollbar");
    if (engine::GameObject* go = bar.empty() ? nullptr : ctx.FindObject(bar))
        p.m_Scrollbar = go->GetComponent<engine::ui::Scrollbar>();
}

}  // namespace

namespace ui {
void RegisterPageView() { engine::ComponentRegistry::Register<PageView>("PageView", ReadPageView); }
}  // namespace ui

// Only the settings are copied; page positions, callback and motion state start at their defaults,
// and Awake fetches the scroll view anew.
PageView::PageView(const PageView& other)
    : engine::Component(other), smooting(other.smooting), sensitivity(other.sensitivity), m_Scrollbar(other.m_Scrollbar) {}

void PageView::Awake() {
    rect = GetComponent<engine::ui::ScrollRect>();
    BuildPagePositions();
}

// The ends 0 and 1 are put in regardless of the child count, so the list has at least two entries.
// Between them a page's offset is divided by the scrollable width: four pages in a view of 100 and
// a content of 400 give 0, 100/300, 200/300 and 1.
void PageView::BuildPagePositions() {
    posList.clear();
    engine::ui::ScrollRect* scroll = rect.get();
    const engine::ui::RectTransform* content = scroll ? scroll->content.get() : nullptr;
    const engine::ui::RectTransform* view = GetComponent<engine::ui::RectTransform>();
    const int32_t pages = content ? content->transform()->childCount() : 0;
    posList.push_back(0.0f);
    if (content && view) {
        const float c = content->size().x, v = view->size().x;
        // A content no wider than the view has no room to scroll: its pages all start at 0.
        for (int32_t i = 1; i <= pages - 2; ++i) posList.push_back(c > v ? std::min(1.0f, v * float(i) / (c - v)) : 0.0f);
    }
    posList.push_back(1.0f);
}

float PageView::Position() const {
    const engine::ui::ScrollRect* scroll = rect.get();
    return scroll ? scroll->horizontalNormalizedPosition() : 0.0f;
}

void PageView::SetPosition(float value) {
    if (engine::ui::ScrollRect* scroll = rect.get()) scroll->SetHorizontalNormalizedPosition(value);
}

void PageView::ChangePage(int32_t index) {
    if (index == currentPageIndex) return;
    // The index is stored before the callback runs, so a callback that asks for the same page
    // again ends at the check above. The initial -1 lets page 0 be reported too.
    currentPageIndex = index;
    if (OnPageChanged) OnPageChanged(index);
}

void PageView::pageTo(int32_t index, bool bmove) {
    const bool valid = index >= 0 && index < int32_t(posList.size());
    if (bmove) {
        stopMove = false;
        startTime = 0.0f;
        if (valid) targethorizontal = posList[size_t(index)];
    } else if (valid) {
        SetPosition(posList[size_t(index)]);
    }
    // The change is reported when the move is requested, not when the glide arrives.
    if (valid) ChangePage(index);
}

void PageView::OnBeginDrag(const engine::PointerEventData&) {
    // While this is set Update leaves the scroll position to the finger.
    isDrag = true;
    startDragHorizontal = Position();
}

void PageView::OnEndDrag(const engine::PointerEventData&) {
    const float position = Position();
    // The drag distance, scaled by sensitivity, is added to the release point. From 0.25 to 0.45
    // with sensitivity 0.5 gives 0.55, which is nearer to a page at 0.667 than to one at 0.333;
    // with sensitivity 0 the release point alone decides. The clamp keeps p within the scroll
    // range.
    const float p = std::clamp(position + (position - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    int32_t nearest = 0;
    // The strict comparison leaves a tie with the lower page.
    for (size_t i = 1; i < posList.size(); ++i)
        if (std::fabs(posList[i] - p) < std::fabs(posList[size_t(nearest)] - p)) nearest = int32_t(i);
    if (!posList.empty()) {
        ChangePage(nearest);
        targethorizontal = posList[size_t(nearest)];
    }
    isDrag = false;
    startTime = 0.0f;
    stopMove = false;
}

void PageView::OnPointerUp() {
    const engine::ui::Scrollbar* bar = m_Scrollbar.get();
    if (!bar) return;
    const float v = bar->value();
    // The limits lie halfway between the steps, and a value on a limit goes to the lower one:
    // 0.375 gives 0.25, 0.4 gives 0.5.
    mTargetValue = v <= 0.125f ? 0.0f : v <= 0.375f ? 0.25f : v <= 0.625f ? 0.5f : v <= 0.875f ? 0.75f : 1.0f;
    mMoveSpeed = 0.0f;
    mNeedMove = true;
}

void PageView::OnButtonClick(int32_t value) {
    switch (value) {
        case 1: mTargetValue = 0.0f; break;
        case 2: mTargetValue = 0.25f; break;
        case 3: mTargetValue = 0.5f; break;
        case 4: mTargetValue = 0.75f; break;
        case 5: mTargetValue = 1.0f; break;
        default: util::LogError("!!!!!"); break;
    }
    mNeedMove = true;
}

void PageView::Update() {
    const float dt = engine::Time::deltaTime();
    if (!isDrag && !stopMove) {
        startTime += dt;
        // The share t grows with time and applies to the distance still left, not to the whole
        // way. With smooting at 4 it reaches 1 after 0.25 s, and that frame lands exactly on the
        // target before stopMove ends the glide.
        const float t = std::clamp(startTime * smooting, 0.0f, 1.0f);
        const float position = Position();
        SetPosition(position + t * (targethorizontal - position));
        if (startTime * smooting >= 1.0f) stopMove = true;
    }
    if (mNeedMove) {
        engine::ui::Scrollbar* bar = m_Scrollbar.get();
        if (!bar) {
            mNeedMove = false;
        } else if (std::fabs(bar->value() - mTargetValue) >= 0.01f) {
            bar->SetValue(engine::ui::SmoothDamp(bar->value(), mTargetValue, mMoveSpeed, SMOOTH_TIME, dt));
        } else {
            // Within 0.01 the exact value is set, which ends the approach on the step itself.
            bar->SetValue(mTargetValue);
            mNeedMove = false;
        }
    }
}
