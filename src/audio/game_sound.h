#pragma once
// Plays a named sound when its button is clicked, its toggle changes or (with
// autoPlay) its object is enabled. The manager reaches it through the static
// Play hook; `mute` is the global mute flag of every new sound.
#include <functional>
#include <string>

#include "engine/component.h"

class GameSound : public engine::Component {
public:
    std::string soundDefine;
    std::string soundDefine2;
    bool autoPlay = false;

    static inline std::function<void(const std::string&)> Play;
    // The process root holds it: a restart keeps the sound off.
    static bool& mute();

    void OnEnable() override;
    void Start() override;

private:
    static void PlayDefine(const std::string& define);
};
