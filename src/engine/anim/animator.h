#pragma once
// Plays an AnimatorController on its object. Each Update: the state's time
// advances by deltaTime x speed x the state's speed, the clip's events crossed
// on the way fire (every loop of a looping clip), then the first transition of
// the state whose conditions hold is taken: behaviours of the old state get
// OnStateExit, those of the new one OnStateEnter, and triggers it used reset.
// The default state is entered at the first Update.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/component.h"

namespace engine {

class Animator final : public Component {
public:
    Animator() = default;
    Animator(const Animator& other) : Component(other), speed(other.speed) { SetController(other.controller_); }

    float speed = 1.0f;

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Takes the controller's parameters at their defaults; the state starts anew.
    void SetController(std::shared_ptr<AnimatorController> controller);

    // Parameters; an unknown name or the wrong kind: one error line, nothing changes.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int32_t value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int32_t GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    // Switches to the state now (exit, then enter); false with one error line when unknown.
    bool Play(const std::string& stateName, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layer = 0) const;
    bool hasState() const { return current() != nullptr; }

    // Animator.StringToHash: CRC-32 of the name.
    static int32_t StringToHash(const std::string& name);

    void Update() override;

private:
    struct Param {
        AnimatorControllerParameterType type;
        float value;
    };
    Param* FindParam(const std::string& name, AnimatorControllerParameterType type, const char* op);
    const Param* FindParam(const std::string& name) const;
    bool Holds(const AnimatorCondition& c) const;
    const AnimatorTransition* ReadyTransition() const;
    void Enter(int32_t stateIndex, float normalizedTime);
    void FireEvents(double from, double to, bool includeStart);
    void Deliver(const AnimationEvent& evt);

    std::shared_ptr<AnimatorController> controller_;
    std::map<std::string, Param> params_;
    // By index: the controller's state list may grow while it is played.
    const AnimatorState* current() const;
    int32_t currentIndex_ = -1;
    double time_ = 0;  // seconds into the current state
    bool fresh_ = false;  // entered and not yet advanced: events at 0 are due
};

}  // namespace engine
