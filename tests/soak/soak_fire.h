#pragma once
// The soak's battle: effects and bullets spawned every few game frames, as a
// fight would, so their pools and caches are recycled for the whole run.
#include <cstdint>

namespace soak {

struct FireCounts {
    int64_t effectsAsked = 0;
    int64_t effectsSpawned = 0;
    int64_t bulletsAsked = 0;
    int64_t bulletsFired = 0;
    int64_t bulletsLanded = 0;  // flights that ended and handed their track back
};

// Once per frame, from the sampler; spawns while the game's container and loader are up.
void FireStep();
const FireCounts& Fired();

}  // namespace soak
