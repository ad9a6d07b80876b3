/*
 * Forwards an animator's state changes to the listeners on its game object. Both callbacks go
 * through Send with a lambda that picks the listener method; the layer index is dropped. An
 * animator without an object sends nothing.
 */
#include "scripting/state_machine_bridge.h"

#include "engine/game_object.h"

namespace {

template <class Call>
void Send(engine::Animator& animator, Call call) {
    engine::GameObject* go = animator.gameObject();
    if (!go) return;
    const auto components = go->components();  // a listener may add or remove components
    // The destroyed check runs right before each call, so a component destroyed by an earlier
    // listener is skipped.
    for (const auto& c : components)
        if (auto* listener = dynamic_cast<AnimatorStateListener*>(c.get()); listener && !c->IsDestroyed())
            call(*listener);
}
}  // namespace

void StateMachineBridge::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t) {
    Send(animator, [&](AnimatorStateListener& l) { l.OnAnimatorStateEnter(state); });
}

void StateMachineBridge::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t) {
    Send(animator, [&](AnimatorStateListener& l) { l.OnAnimatorStateExit(state); });
}

namespace scripting {
// Content names the bridge on its states: "behaviours": ["StateMachineBridge"].
void RegisterStateMachineBridge() {
    engine::AnimatorBehaviours::Register("StateMachineBridge", [] { return std::make_shared<StateMachineBridge>(); });
}
}  // namespace scripting
