#pragma once
// Placed on animation states: turns entry into the message
// "OnAnimatorStateEnter" and exit into "OnAnimatorStateExit", delivered with the
// state information to every component of the animator's object that takes
// them (AnimatorStateListener). None taking them is not an error.
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"

class AnimatorStateListener {
public:
    virtual ~AnimatorStateListener() = default;
    virtual void OnAnimatorStateEnter(const engine::AnimatorStateInfo& state) = 0;
    virtual void OnAnimatorStateExit(const engine::AnimatorStateInfo& state) = 0;
};

class StateMachineBridge : public engine::StateMachineBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t layer) override;
};
