#include "audio/game_sound.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace audio {
void RegisterGameSound() {
    engine::ComponentRegistry::Register<GameSound>(
        "GameSound", [](GameSound& s, const rapidjson::Value& fields, engine::SceneReadContext&) {
            s.soundDefine = engine::json::String(fields, "soundDefine", s.soundDefine);
            s.soundDefine2 = engine::json::String(fields, "soundDefine2", s.soundDefine2);
            s.autoPlay = engine::json::Bool(fields, "autoPlay", s.autoPlay);
        });
}
}  // namespace audio

void GameSound::PlayDefine(const std::string& define) {
    if (define.empty() || !Play) return;
    Play(define);
}

void GameSound::OnEnable() {
    if (autoPlay) PlayDefine(soundDefine);
}

void GameSound::Start() {
    if (autoPlay) return;
    if (auto* button = GetComponent<engine::ui::Button>()) {
        std::string define = soundDefine;
        button->onClick.AddListener([define] { PlayDefine(define); });
    } else if (auto* toggle = GetComponent<engine::ui::Toggle>()) {
        // On plays the first sound, off the second.
        toggle->onValueChanged.AddListener([on = soundDefine, off = soundDefine2](bool isOn) {
            PlayDefine(isOn ? on : off);
        });
    }
}
