// GHelper's device facts: the low-memory threshold and the data folder.
#include <gtest/gtest.h>

#include "core/ghelper_system.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "support/lua_test.h"

namespace {

TEST(GHelperSystem, LowMemoryBelow1100Megabytes) {
    engine::DeviceProfile profile;
    // The limit is exclusive: 1099 counts as low memory and 1100 does not.
    profile.systemMemorySize = 1099;
    engine::SystemInfo::SetDeviceProfile(profile);
    EXPECT_TRUE(GHelperSystem::IsLowMemoryDevice());
    profile.systemMemorySize = 1100;
    engine::SystemInfo::SetDeviceProfile(profile);
    EXPECT_FALSE(GHelperSystem::IsLowMemoryDevice());
    // The device profile is process-wide, so the reset keeps this one from reaching later tests.
    engine::Engine::Reset();
}

class GHelperSystemLua : public testing_support::LuaTest {};

TEST_F(GHelperSystemLua, ScriptsSeeTheFactsOnGHelper) {
    // The folder must end in a slash, because scripts can then append a file name directly.
    EXPECT_EQ(Eval<std::string>("GHelper.GetPersistentDataPath():sub(-1)"), "/");
    EXPECT_EQ(Eval<bool>("GHelper.IsLowMemoryDevice()"), GHelperSystem::IsLowMemoryDevice());
}

}  // namespace
