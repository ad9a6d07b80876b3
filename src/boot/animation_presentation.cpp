/*
 * Fills the hooks that the animation bridge calls for effects, sounds, vibration and the camera.
 * The effect and sound hooks narrow a generic config to the type they need, start the work, and
 * pass the result to the bridge's script function from a callback.
 */
#include "boot/animation_presentation.h"

#include "audio/audio_config.h"
#include "audio/audio_mgr.h"
#include "battle/battle_camera.h"
#include "effects/effect.h"
#include "effects/effect_config.h"
#include "effects/effect_mgr.h"
#include "haptics/vibrate_helper.h"
#include "haptics/vibrate_types.h"
#include "scripting/lua_bridge_animator_event.h"
#include "util/log.h"

void InstallAnimationPresentation() {
    auto& p = LuaBridgeAnimatorEvent::Presentation();
    p.makeEffect = [](engine::Ref<LuaBridgeAnimatorEvent> bridge, const std::shared_ptr<engine::Object>& config,
                      engine::GameObject* parent) {
        // The cast gives null for a missing config as well as for one of another type, so both end
        // in the log line.
        auto effectConfig = std::dynamic_pointer_cast<EffectConfig>(config);
        if (!effectConfig) {
            util::LogError("[LuaBridgeAnimatorEvent] OnAnimationEffect: the event carries no EffectConfig");
            return;
        }
        EffectMgr::Generate(parent, effectConfig, [bridge](Effect* effect) {
            // The captured Ref is tested when the callback runs, as the bridge may be gone by
            // then; a null effect is not passed to scripts either.
            if (effect && bridge) bridge->CallLuaBindFunc(BehaviourFunc::OnAnimationEffect, effect);
        });
    };
    p.playSound = [](engine::Ref<LuaBridgeAnimatorEvent> bridge, const std::shared_ptr<engine::Object>& config) {
        auto audioConfig = std::dynamic_pointer_cast<AudioConfig>(config);
        if (!audioConfig) {
            util::LogError("[LuaBridgeAnimatorEvent] OnAnimationSound: the event carries no AudioConfig");
            return;
        }
        AudioMgr::Play(audioConfig, [bridge](const AudioMgr::PropPtr& prop) {
            if (prop && bridge) bridge->CallLuaBindFunc(BehaviourFunc::OnAnimationSound, prop);
        });
    };
    p.vibrateSkill = [] { VibrateHelper::VibrateByType(VibrateTypes::Skill); };
    p.cameraRestPosition = [](engine::Camera& camera) -> std::optional<glm::vec3> {
        // Gives the stored cameraPos rather than the transform's current position, which can be in
        // the middle of a tween.
        if (auto* battle = camera.GetComponent<BattleCamera>()) return battle->cameraPos;
        return std::nullopt;
    };
}
