#pragma once
// Engine-internal: the sources the mix walks and the listener's settings.
#include <vector>

namespace engine {
class AudioSource;
}

namespace engine::audio {

struct Mixer {
    std::vector<AudioSource*> sources;  // enabled sources, in the order they were enabled
    bool listenerPaused = false;
    float listenerVolume = 1.0f;
    static Mixer& Get();
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
};

}  // namespace engine::audio
