/*
 * Runs the module's registration functions once, however often and from whichever thread Register
 * is called; concurrent callers wait until that run has finished.
 */
#include "map/register.h"

#include <mutex>

namespace map {

// Defined beside the types they register.
void RegisterFixedMoveController();
void RegisterMapDataReader();
void RegisterMapGizmos();
void RegisterMapMainRawImageAni();
void RegisterMapRecords();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterFixedMoveController();
        RegisterMapDataReader();
        RegisterMapGizmos();
        RegisterMapMainRawImageAni();
        RegisterMapRecords();
    });
}

}  // namespace map
