#pragma once
// Draws an aiming line from one transform to another on its object's line
// renderer, until recycled or one end is gone.
#include "engine/component.h"
#include "engine/fx/line_renderer.h"
#include "engine/ref.h"
#include "engine/transform.h"

class LineOfSight : public engine::Component {
public:
    bool is_in_pool = true;

    void AimToTarget(engine::Transform* strans, engine::Transform* etrans);
    // The drawn points stay as they were.
    void Recyle();

    engine::LineRenderer* lineRender() const { return _lineRender.get(); }

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::LineRenderer> _lineRender;
    engine::Ref<engine::Transform> _startTrans;
    engine::Ref<engine::Transform> _targetTrans;
};
