/*
 * Turns a held pointer into selection callbacks. OnPointerDown stores the press; Update then
 * refreshes the pointer, opens the selection once the drag leaves the dead band, and has WalkList
 * choose a slot. index_L and index_R hold the slot last chosen on each side, -1 meaning none.
 * fMove counts resting time and, when set past Timeout, asks the next Update for a reset. Each
 * callback is copied before it is called, so a script may replace it from inside the call.
 */
#include "battle/combat_touch.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/input.h"
#include "engine/json_fields.h"
#include "engine/time.h"

namespace {

void ReadFields(CombatTouch& c, const rapidjson::Value& f, engine::SceneReadContext&) {
    c.CenterRadius = engine::json::Float(f, "CenterRadius", c.CenterRadius);
    c.MoveDistance = engine::json::Float(f, "MoveDistance", c.MoveDistance);
    c.Timeout = engine::json::Float(f, "Timeout", c.Timeout);
    c.IgnoreDis = engine::json::Float(f, "IgnoreDis", c.IgnoreDis);
    c.centerData = engine::json::Int(f, "centerData", c.centerData);
}

}  // namespace

namespace battle {
void RegisterCombatTouch() { engine::ComponentRegistry::Register<CombatTouch>("CombatTouch", ReadFields); }
}  // namespace battle

void CombatTouch::OnPointerDown(const engine::PointerEventData& eventData) {
    pDa = eventData;
    pDa->delta = glm::vec2(0.0f);
    vDown = eventData.position;
}

void CombatTouch::OnPointerUp(const engine::PointerEventData&) {
    // The close is told at once; the reset in the next Update finds bEnterSel false and does not
    // tell it again.
    if (bEnterSel) OnExitSelection();
    pDa.reset();
    bStartMove = false;
    fMove = Timeout + 0.1f;  // the next frame resets the indexes
}

void CombatTouch::OnEnterSelection() {
    bEnterSel = true;
    leftDataList.clear();
    rightDataList.clear();
    if (!onEnter) return;
    const auto supply = onEnter;
    for (int32_t value : supply()) {
        // Inserting at the front reverses the negatives: -1, -2, 3, 4 gives left {-2, -1} and
        // right {3, 4}. Zero goes right.
        if (value < 0) leftDataList.insert(leftDataList.begin(), value);
        else rightDataList.push_back(value);
    }
}

void CombatTouch::OnSelectionChange(int32_t data) {
    if (!onChange) return;
    const auto callback = onChange;
    callback(data);
}

void CombatTouch::OnExitSelection() {
    bEnterSel = false;
    if (!onExit) return;
    const auto callback = onExit;
    callback();
}

// The pointer's position and its movement this frame, from the frame's touches
// (a finger the frame does not report has not moved).
void CombatTouch::RefreshPointer() {
    pDa->delta = glm::vec2(0.0f);
    for (int32_t i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        if (t.fingerId != pDa->pointerId) continue;
        pDa->delta = t.deltaPosition;
        pDa->position = t.position;
        return;
    }
}

void CombatTouch::WalkList(const std::vector<int32_t>& list, float beyond, int32_t& index) {
    const size_t n = list.size();
    // The cap keeps a longer drag in the last slot. With 4 entries over 100 pixels a slot is 25
    // wide, so 60 pixels beyond the dead band choose index 2 (50 to 75).
    const float m = std::min(MoveDistance, beyond);
    const float slot = n ? MoveDistance / float(n) : 0.0f;
    // Both slots match on a boundary: the lower is told first, the higher stays chosen.
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        if (!(slot * float(i) <= m && m <= slot * float(i + 1)) || int32_t(i) == index) continue;
        index = int32_t(i);
        OnSelectionChange(list[i]);
    }
}

void CombatTouch::Update() {
    // Comes before the pointer check so that it also runs after a release. After a timeout pDa is
    // still set, so moving the same finger on can open a new selection.
    if (fMove >= Timeout) {
        fMove = 0;
        bStartMove = false;
        index_L = index_R = -1;
        if (bEnterSel) OnExitSelection();
    }
    if (!pDa) return;
    RefreshPointer();
    const glm::vec2 delta = pDa->delta;
    const glm::vec2 position = pDa->position;
    // A finger that moved no more than IgnoreDis sideways is resting: a jitter
    // after a drag still closes the selection after Timeout.
    if (delta == glm::vec2(0.0f) || std::fabs(delta.x) <= IgnoreDis) {
        // Rest counts only once a drag has begun, so a press held still does not time out;
        // unscaled time keeps it independent of the game's speed.
        if (bStartMove) fMove += engine::Time::unscaledDeltaTime();
        return;
    }
    fMove = 0;
    const float dx = position.x - vDown.x;
    // With a selection open and nothing on this side, the drag falls through to the end and is
    // treated as being back in the centre.
    if (dx < -CenterRadius && (!bEnterSel || !leftDataList.empty())) {
        bStartMove = true;
        if (!bEnterSel) OnEnterSelection();
        const std::vector<int32_t> left = leftDataList;  // callbacks may reopen the selection
        WalkList(left, vDown.x - position.x - CenterRadius, index_L);
        return;
    }
    if (dx > CenterRadius && !(bEnterSel && rightDataList.empty())) {
        bStartMove = true;
        if (!bEnterSel) OnEnterSelection();
        const std::vector<int32_t> right = rightDataList;
        WalkList(right, position.x - vDown.x - CenterRadius, index_R);
        return;
    }
    // Clearing the indexes first makes centerData heard once per return. The selection stays open,
    // so dragging out again does not call onEnter.
    if (index_L != -1 || index_R != -1) {
        index_L = index_R = -1;
        OnSelectionChange(centerData);
    }
}
