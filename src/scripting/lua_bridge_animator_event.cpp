/*
 * Forwards animator and animation events to Lua functions and performs the effect, sound and
 * camera shake events itself. ReceiveAnimationEvent picks the handler by the event's function
 * name; effects, sounds and vibration go to callbacks of the current AnimationPresentation. A
 * camera shake is only set up by its handler and stored in shake_, and LateUpdate then moves the
 * camera each frame until the time is up and puts it back at rest.
 */
#include "scripting/lua_bridge_animator_event.h"

#include <tweeny/tweeny.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "scripting/refer_game_objects.h"
#include "util/log.h"

// The process root holds the presentation the host installs at each boot.
LuaBridgeAnimatorEvent::AnimationPresentation& LuaBridgeAnimatorEvent::Presentation() {
    return engine::Services::Current().Get<AnimationPresentation>();
}

void LuaBridgeAnimatorEvent::OnAnimatorStateEnter(const engine::AnimatorStateInfo& state) {
    CallLuaBindFunc(BehaviourFunc::OnAnimatorStateEnter, state);
}

void LuaBridgeAnimatorEvent::OnAnimatorStateExit(const engine::AnimatorStateInfo& state) {
    CallLuaBindFunc(BehaviourFunc::OnAnimatorStateExit, state);
}

void LuaBridgeAnimatorEvent::OnAnimationEvent(const engine::AnimationEvent& evt) {
    CallLuaBindFunc(BehaviourFunc::OnAnimationEvent, evt);
}

void LuaBridgeAnimatorEvent::OnAnimationEffect(const engine::AnimationEvent& evt) {
    // The effect is attached to this object unless the event names an entry of ReferGameObjects
    // that is a Transform. A missing component, an unknown name or another type keeps this
    // default.
    engine::GameObject* parent = gameObject();
    if (!evt.stringParameter.empty())
        if (auto* refer = GetComponent<ReferGameObjects>())
            if (auto* t = dynamic_cast<engine::Transform*>(refer->Get(evt.stringParameter))) parent = t->gameObject();
    const auto& make = Presentation().makeEffect;
    if (!make) {
        util::LogError("[LuaBridgeAnimatorEvent] OnAnimationEffect: no effect maker");
        return;
    }
    // The callback gets a handle to this bridge and not a bare pointer.
    make(engine::Ref<LuaBridgeAnimatorEvent>(this), evt.objectReferenceParameter, parent);
}

void LuaBridgeAnimatorEvent::OnAnimationSound(const engine::AnimationEvent& evt) {
    const auto& play = Presentation().playSound;
    if (!play) {
        util::LogError("[LuaBridgeAnimatorEvent] OnAnimationSound: no sound player");
        return;
    }
    play(engine::Ref<LuaBridgeAnimatorEvent>(this), evt.objectReferenceParameter);
}

void LuaBridgeAnimatorEvent::OnPlayCameraShake(const engine::AnimationEvent& evt) {
    // The value 1 asks for vibration alone and leaves the camera still; other values shake the
    // camera.
    if (evt.intParameter == 1) {
        if (const auto& vibrate = Presentation().vibrateSkill) vibrate();
        else
            util::LogError("[LuaBridgeAnimatorEvent] OnPlayCameraShake: no vibration");
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        util::LogError("[LuaBridgeAnimatorEvent] OnPlayCameraShake: no main camera");
        return;
    }
    // The rest position comes from the running shake on this camera if there is one, then from the
    // presentation, and last from where the camera stands now.
    std::optional<glm::vec3> rest;
    if (const auto& battle = Presentation().cameraRestPosition) rest = battle(*camera);
    // A shake already running keeps its rest position, so shakes never drift.
    if (shake_ && shake_->camera.get() == camera) rest = shake_->rest;
    shake_ = Shake{engine::Ref<engine::Camera>(camera), rest.value_or(camera->transform()->position())};
}

// Returns whether the name was recognised, not whether the handler succeeded: a handler that only
// logs a missing callback still counts as handled.
bool LuaBridgeAnimatorEvent::ReceiveAnimationEvent(const engine::AnimationEvent& evt) {
    const std::string& f = evt.functionName;
    if (f == "OnAnimationEvent") OnAnimationEvent(evt);
    else if (f == "OnAnimationEffect") OnAnimationEffect(evt);
    else if (f == "OnAnimationSound") OnAnimationSound(evt);
    else if (f == "OnPlayCameraShake") OnPlayCameraShake(evt);
    else return false;
    return true;
}

// Each of the vibrato steps turns the offset around, off the opposite
// direction by up to the randomness angle; the strength fades out over the shake.
void LuaBridgeAnimatorEvent::LateUpdate() {
    if (!shake_) return;
    Shake& s = *shake_;
    engine::Camera* camera = s.camera.get();
    s.elapsed += engine::Time::deltaTime();
    // A destroyed camera ends the shake without a move; otherwise the final frame restores the
    // exact rest position.
    if (!camera || s.elapsed >= kShakeDuration) {
        if (camera) camera->transform()->SetPosition(s.rest);
        shake_.reset();
        return;
    }
    const float progress = s.elapsed / kShakeDuration;
    auto fade = tweeny::from(kShakeStrength).to(0.0f).during(1000).via(tweeny::easing::linear);
    // The tween spans 1000 units, and the integer cast selects seeking by position instead of by
    // fraction: progress 0.25 seeks to 250 and leaves three quarters of the strength.
    const float strength = fade.seek(static_cast<uint32_t>(progress * 1000.0f));
    // Progress is below 1 here. With a vibrato of 10, for instance, 0.25 falls in step 2 and the
    // last step is 9.
    const int32_t step = static_cast<int32_t>(progress * float(kShakeVibrato));
    // The direction changes once per new step, even if a long frame skipped several; in between
    // only the strength falls.
    if (step != s.step) {
        s.step = step;
        const float angle = glm::radians(engine::Random::Range(-kShakeRandomness, kShakeRandomness));
        const glm::vec3 axis = camera->transform()->forward();
        // Turning about the camera's view axis keeps the offset's angle to that axis apart from
        // the sign flip. A zero axis cannot be normalised, hence the fallback. With angle 0, (1,
        // 0, 0) becomes (-1, 0, 0).
        s.direction = glm::angleAxis(angle, glm::length(axis) > 0 ? glm::normalize(axis) : glm::vec3(0, 0, 1)) *
                      -s.direction;
    }
    // Computed from the rest position each frame, so offsets do not add up.
    camera->transform()->SetPosition(s.rest + s.direction * strength);
}
