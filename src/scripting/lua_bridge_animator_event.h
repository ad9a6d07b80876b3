#pragma once
// Forwards animation state changes (from StateMachineBridge) and animation
// events of its object's clips. Effects, sounds and vibration live in floors
// above this one; they plug in through Presentation(), filled in by the host.
#include <functional>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/ref.h"
#include "scripting/lua_bridge_base.h"
#include "scripting/state_machine_bridge.h"

namespace engine {
class Camera;
}

class LuaBridgeAnimatorEvent : public LuaBridgeBase, public engine::AnimationEventReceiver, public AnimatorStateListener {
public:
    struct AnimationPresentation {
        // Makes an effect from the config under `parent`; once it exists, forwards
        // OnAnimationEffect with it through the bridge (which may be gone by then).
        std::function<void(engine::Ref<LuaBridgeAnimatorEvent> bridge, const std::shared_ptr<engine::Object>& config,
                           engine::GameObject* parent)>
            makeEffect;
        // Plays the config as a sound; once it started, forwards OnAnimationSound
        // with its record through the bridge (which may be gone by then).
        std::function<void(engine::Ref<LuaBridgeAnimatorEvent> bridge, const std::shared_ptr<engine::Object>& config)>
            playSound;
        std::function<void()> vibrateSkill;
        // The rest position of a battle camera on the main camera, when it has one.
        std::function<std::optional<glm::vec3>(engine::Camera& camera)> cameraRestPosition;
    };
    static AnimationPresentation& Presentation();

    static constexpr float kShakeDuration = 0.2f;
    static constexpr float kShakeStrength = 0.15f;
    static constexpr int32_t kShakeVibrato = 15;
    static constexpr float kShakeRandomness = 50.0f;  // degrees

    void OnAnimatorStateEnter(const engine::AnimatorStateInfo& state) override;
    void OnAnimatorStateExit(const engine::AnimatorStateInfo& state) override;
    void OnAnimationEvent(const engine::AnimationEvent& evt);
    void OnAnimationEffect(const engine::AnimationEvent& evt);
    void OnAnimationSound(const engine::AnimationEvent& evt);
    void OnPlayCameraShake(const engine::AnimationEvent& evt);

    bool ReceiveAnimationEvent(const engine::AnimationEvent& evt) override;
    void LateUpdate() override;
    bool shaking() const { return shake_.has_value(); }

private:
    struct Shake {
        engine::Ref<engine::Camera> camera;
        glm::vec3 rest{0.0f};
        float elapsed = 0.0f;
        int32_t step = -1;
        glm::vec3 direction{1.0f, 0.0f, 0.0f};
    };
    std::optional<Shake> shake_;
};
