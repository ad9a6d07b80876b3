#include "audio/register.h"

#include <mutex>

namespace audio {

// Defined beside the types they register.
void RegisterAmbientSound();
void RegisterAudioConfig();
void RegisterGameSound();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterAmbientSound();
        RegisterAudioConfig();
        RegisterGameSound();
    });
}

}  // namespace audio
