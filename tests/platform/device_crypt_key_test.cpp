#include "platform/ghelper_image.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/phone_helper.h"
#include "support/lua_test.h"
#include "util/ghelper.h"

namespace {

class DeviceCryptKey : public testing_support::LuaTest {
protected:
    void TearDown() override { GHelper::Reset(); }
};

// The key of the device identifier, the same to scripts and C++, and forgotten by Reset.
TEST_F(DeviceCryptKey, IsTheDeviceIdentifiersKeyOnTheGHelperTable) {
    const std::string key = Eval<std::string>("GHelper.Device32BitCryptKey()");
    EXPECT_EQ(32u, key.size());
    EXPECT_EQ(key, GHelperDevice::Device32BitCryptKey());
    EXPECT_EQ(GHelper::Get32BitCryptKey(PhoneHelper::DeviceUDID()), key);
    GHelper::Reset();
    EXPECT_TRUE(GHelper::deviceCryptKey_.empty());
}

}  // namespace
