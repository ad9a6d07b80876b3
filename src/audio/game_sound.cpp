/*
 * Plays an object's sounds by passing their defines to the replaceable Play hook. With autoPlay,
 * OnEnable plays at each activation and Start attaches nothing; otherwise Start adds a listener to
 * the button or toggle. The mute flag is only stored here and does not hold back the hook.
 */
#include "audio/game_sound.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/ref.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace {

struct Mute {
    bool on = false;
};

}  // namespace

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
    // An empty define stands for no sound, and calling an empty std::function would throw.
    if (define.empty() || !Play) return;
    Play(define);
}

void GameSound::OnEnable() {
    if (autoPlay) PlayDefine(soundDefine);
}

void GameSound::Start() {
    if (autoPlay) return;
    // The defines are read at each play: a script may change them after start.
    engine::Ref<GameSound> self(this);
    // A button takes precedence when the object has both. The listeners hold a Ref and test it,
    // since the event may fire after this component is gone.
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->onClick.AddListener([self] {
            if (GameSound* s = self.get()) PlayDefine(s->soundDefine);
        });
    } else if (auto* toggle = GetComponent<engine::ui::Toggle>()) {
        // On plays the first sound, off the second.
        toggle->onValueChanged.AddListener([self](bool isOn) {
            if (GameSound* s = self.get()) PlayDefine(isOn ? s->soundDefine : s->soundDefine2);
        });
    }
}

// Returns a reference so that callers can also set the flag, as AudioMgr::Mute does.
bool& GameSound::mute() { return engine::Services::Current().Get<Mute>().on; }
