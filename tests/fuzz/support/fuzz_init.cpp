// The registrations of the floors a fuzz target links, before its first input.
#include <cstddef>

#include "register_floors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    salvo::RegisterFloors();
    return 0;
}
