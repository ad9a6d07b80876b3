// The main of every test program: the linked floors' registrations (floor order,
// as the programs do), then the tests.
#include <gtest/gtest.h>

#include "register_floors.h"
#include "support/test_env.h"
#ifdef SALVO_LINKS_core
#include "core/prefs_helper.h"
#endif

int main(int argc, char** argv) {
    salvo::RegisterFloors();
#ifdef SALVO_LINKS_core
    // A preferences save still being written in the background would land in a
    // temporary folder that is gone, and fail in whichever test runs next.
    testing_support::TempDir::SetBeforeRemove(&PrefsHelper::WaitForSaves);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
