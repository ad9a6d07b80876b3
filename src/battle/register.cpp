#include "battle/register.h"

#include <mutex>

namespace battle {

// Defined beside the types they register.
void RegisterBattleCamera();
void RegisterCombatTouch();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterBattleCamera();
        RegisterCombatTouch();
    });
}

}  // namespace battle
