#pragma once
// Turns a horizontal drag on a touch area of the battle interface into a
// selection: past a dead band around the press point, dragging left or right
// walks through the choices a script supplies when the selection opens; the
// script hears each change and the close (release, or the pointer resting
// for Timeout seconds). Positions are screen pixels.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/events/event_handlers.h"

class CombatTouch : public engine::Cloneable<CombatTouch>,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
public:
    glm::vec2 vDown{0.0f};                        // pointer position at the press
    std::optional<engine::PointerEventData> pDa;  // the pressed pointer, refreshed each frame
    float fMove = 0;                              // seconds the pointer rested during the drag
    bool bStartMove = false;
    int32_t index_L = -1;
    int32_t index_R = -1;
    bool bEnterSel = false;
    float CenterRadius = 20;   // dead band
    float MoveDistance = 100;  // drag beyond the dead band that spans a whole list
    float Timeout = 0.7f;      // resting seconds that close the selection
    float IgnoreDis = 2;       // horizontal movement per frame that counts as still
    int32_t centerData = 0;    // reported on the way back into the dead band
    std::vector<int32_t> leftDataList;
    std::vector<int32_t> rightDataList;
    std::function<std::vector<int32_t>()> onEnter;
    std::function<void(int32_t)> onChange;
    std::function<void()> onExit;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void OnEnterSelection();
    void OnSelectionChange(int32_t data);
    void OnExitSelection();

    void Update() override;

private:
    void RefreshPointer();
    // Chooses the slot of `list` that a drag `beyond` the dead band falls in.
    void WalkList(const std::vector<int32_t>& list, float beyond, int32_t& index);
};
