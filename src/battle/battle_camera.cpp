/*
 * Moves the camera's transform in two ways: a timed tween that Update advances, and a follow step
 * that LateUpdate takes. Move fills move_, Update clears it on the last frame, and Set drops it
 * early. cameraPos is written by Set, by the tween's final frame and by each follow step, but not
 * while a tween is under way, so its readers get a settled position.
 */
#include "battle/battle_camera.h"

#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/motion.h"
#include "engine/time.h"

namespace {

void ReadFields(BattleCamera& c, const rapidjson::Value& f, engine::SceneReadContext&) {
    c.smoothTime = engine::json::Float(f, "smoothTime", c.smoothTime);
    c.maxSpeed = engine::json::Float(f, "maxSpeed", c.maxSpeed);
    c.angleSpeed = engine::json::Float(f, "angleSpeed", c.angleSpeed);
    c.followDelay = engine::json::Float(f, "followDelay", c.followDelay);
    c.playerOffset = engine::json::Vec3(f, "playerOffset", c.playerOffset);
    c.lookatOffset = engine::json::Vec3(f, "lookatOffset", c.lookatOffset);
}

// Tween resolution: the library interpolates in whole duration units.
constexpr uint32_t kTweenUnits = 1000000;

float Wrap360(float degrees) {
    // fmod keeps the sign of its dividend: -30 stays -30 here and becomes 330 on the next line.
    const float w = std::fmod(degrees, 360.0f);
    return w < 0 ? w + 360.0f : w;
}

// The end angle reached from `from` by the shorter way round to `to`.
float ShortestTo(float from, float to) {
    // `from` must lie in [0, 360), so one correction is enough. From 350 to 10, d is -340, then
    // +20, and the end angle is 370: leaving the range lets the tween run straight through zero.
    float d = Wrap360(to) - from;
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return from + d;
}

}  // namespace

namespace battle {
void RegisterBattleCamera() { engine::ComponentRegistry::Register<BattleCamera>("BattleCamera", ReadFields); }
}  // namespace battle

void BattleCamera::Awake() { cam = engine::Ref<engine::Camera>(GetComponent<engine::Camera>()); }

void BattleCamera::Set(const MapPoint::SetCamera& data) {
    // Without this the next Update would put the camera back on the tween's path.
    move_.reset();
    transform()->SetPositionAndRotation(data.cameraPos, data.cameraRot);
    cameraPos = transform()->position();
}

void BattleCamera::Move(const MapPoint::SetCamera& data, float time) {
    const glm::vec3 p = transform()->position();
    const glm::vec3 e = transform()->eulerAngles();  // each in [0, 360)
    const glm::vec3 to = engine::Transform::QuatToEuler(data.cameraRot);
    Tween tween{tweeny::from(p.x, p.y, p.z, e.x, e.y, e.z)
                    .to(data.cameraPos.x, data.cameraPos.y, data.cameraPos.z, ShortestTo(e.x, to.x),
                        ShortestTo(e.y, to.y), ShortestTo(e.z, to.z))
                    .during(kTweenUnits),
                time, 0.0f};
    move_ = std::move(tween);
}

void BattleCamera::Follow(bool enable) {
    follow = enable;
    // Also runs when following is already on, so a repeated Follow(true) waits out followDelay
    // again and starts from rest.
    followElapaseTime_ = 0;
    velocity = glm::vec3(0.0f);
}

void BattleCamera::Update() {
    if (!move_) return;
    Tween& m = *move_;
    m.elapsed += engine::Time::deltaTime();
    // A time of zero or less counts as done, which also keeps it out of the division below; such a
    // Move lands on the next Update.
    const bool done = m.time <= 0 || m.elapsed >= m.time;
    const auto [x, y, z, ex, ey, ez] = m.values.seek(done ? 1.0f : m.elapsed / m.time, true);
    transform()->SetPositionAndRotation({x, y, z}, engine::Transform::EulerToQuat({ex, ey, ez}));
    if (!done) return;
    cameraPos = transform()->position();
    move_.reset();
}

void BattleCamera::LateUpdate() {
    if (!follow || !target.get()) return;
    FollowStep(engine::Time::deltaTime());
}

void BattleCamera::FollowStep(float dt) {
    followElapaseTime_ += dt;
    if (followElapaseTime_ < followDelay) return;
    const engine::Transform& t = *target.get();
    const glm::vec3 goal = t.TransformPoint(playerOffset);
    const glm::vec3 look = t.TransformPoint(lookatOffset);
    // Aimed from the goal, not from the lagging current position, so the smoothing does not sway
    // the view.
    const glm::quat wanted = engine::motion::LookRotation(look - goal);
    engine::Transform* self = transform();
    self->SetPosition(engine::motion::SmoothDamp(self->position(), goal, velocity, smoothTime, dt));
    // At 30 degrees per second and a 0.02 s frame the turn is at most 0.6 degrees.
    self->SetRotation(engine::motion::RotateTowards(self->rotation(), wanted, angleSpeed * dt));
    cameraPos = self->position();
}
