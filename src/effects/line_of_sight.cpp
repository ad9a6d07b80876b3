/*
 * Keeps a two-point line stretched between two transforms. AimToTarget stores both ends and clears
 * is_in_pool, Update copies their positions to the line renderer looked up in Start, and Recyle
 * drops the ends again.
 */
#include "effects/line_of_sight.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace effects {
void RegisterLineOfSight() { engine::ComponentRegistry::Register<LineOfSight>("LineOfSight"); }
}  // namespace effects

void LineOfSight::Start() { _lineRender = GetComponent<engine::LineRenderer>(); }

void LineOfSight::Update() {
    if (is_in_pool) return;
    engine::Transform* start = _startTrans.get();
    engine::Transform* target = _targetTrans.get();
    if (start && target) {
        if (engine::LineRenderer* line = _lineRender.get()) {
            if (line->positionCount() < 2) line->SetPositionCount(2);
            line->SetPosition(0, start->position());
            line->SetPosition(1, target->position());
        }
        return;
    }
    // One end is gone, so the component recycles itself and later frames return at the first
    // check.
    Recyle();
}

void LineOfSight::AimToTarget(engine::Transform* strans, engine::Transform* etrans) {
    _startTrans = strans;
    _targetTrans = etrans;
    is_in_pool = false;
}

void LineOfSight::Recyle() {
    _startTrans = nullptr;
    _targetTrans = nullptr;
    is_in_pool = true;
}
