#pragma once
// The battle camera: placed at a map point's camera pose at once (Set) or over
// time (Move, tweened), or following a target from a fixed offset with
// critically damped position smoothing and rate-limited turning.
#include <cstdint>
#include <limits>
#include <optional>

#include <glm/glm.hpp>
#include <tweeny/tweeny.h>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "map/map_records.h"

class BattleCamera : public engine::Cloneable<BattleCamera> {
public:
    engine::Ref<engine::Camera> cam;  // the camera on the same object, taken at Awake
    glm::vec3 velocity{0.0f};         // state of the position smoothing
    glm::vec3 cameraPos{0.0f};        // position after the latest placement or follow step
    bool follow = false;
    engine::Ref<engine::Transform> target;
    float smoothTime = 0.5f;  // seconds
    float maxSpeed = std::numeric_limits<float>::infinity();  // kept for scripts; the smoothing has no limit
    float angleSpeed = 30;     // degrees per second while following
    float followElapaseTime_ = 0;
    float followDelay = 0;  // seconds after Follow(true) before following starts
    glm::vec3 playerOffset{0.0f, 1.8f, -2.6f};  // camera position in the target's space
    glm::vec3 lookatOffset{0.0f, 0.0f, 17.0f};  // point looked at, in the target's space

    void SetTarget(engine::Transform* trans) { target = engine::Ref<engine::Transform>(trans); }
    // Places the camera at the pose now; a running Move ends where it is.
    void Set(const MapPoint::SetCamera& data);
    // Moves to the pose over `time` seconds of game time, turning each Euler
    // angle the shorter way; a running Move is replaced.
    void Move(const MapPoint::SetCamera& data, float time);
    void Follow(bool enable);
    bool moving() const { return move_.has_value(); }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct Tween {
        tweeny::tween<float, float, float, float, float, float> values;  // position, then Euler angles
        float time = 0;
        float elapsed = 0;
    };
    void FollowStep(float dt);
    std::optional<Tween> move_;
};
