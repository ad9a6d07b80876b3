#include "effects/register.h"

#include <mutex>

namespace effects {

// Defined beside the types they register.
void RegisterBulletDestructible();
void RegisterEffectConfig();
void RegisterLineOfSight();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterBulletDestructible();
        RegisterEffectConfig();
        RegisterLineOfSight();
    });
}

}  // namespace effects
