// One reset leaves nothing of the last run of the app in the SDK services, so
// no test (and no later run) has to know which service keeps what.
#include "platform/platform_services.h"

#include <algorithm>

#include "platform/game_sdk.h"
#include "platform/games_services.h"
#include "platform/sdk_account.h"
#include "platform/sdk_services.h"
#include "platform/ump_sdk.h"
#include "platform/zxing_qr_code_tool.h"
#include "platform_fixture.h"

using namespace platform_test;

using PlatformServicesTest = PlatformTest;

TEST_F(PlatformServicesTest, ResetLeavesNothingOfTheLastRun) {
    GameSDK::Init(nullptr);
    GameSDK::InitAdjust();
    ASSERT_TRUE(PumpUntil([] { return GameSDK::IsAnalyticsReady(); }, Frame));
    GooglePlayAccount::Init(lua::LuaTable());
    ASSERT_TRUE(GooglePlayAccount::IsActive());
    UMPSDK::onSuccess() = [] {};
    UMPSDK::onFail() = [] {};
    ZXingQRCodeTool::CreateQRCode("room 42");
    PlatformSettings::Current().country = "BR";
    GamesServicesSdk* games = &SdkServices::GamesServices();

    PlatformServices::Reset();

    EXPECT_FALSE(GameSDK::hasInited());
    EXPECT_FALSE(GameSDK::adjustInited());
    EXPECT_FALSE(GameSDK::IsAnalyticsReady());
    EXPECT_FALSE(GooglePlayAccount::IsActive());
    EXPECT_TRUE(SDKAccount::Table().IsNil());
    EXPECT_FALSE(UMPSDK::onSuccess());
    EXPECT_FALSE(UMPSDK::onFail());
    EXPECT_EQ(ZXingQRCodeTool::LastEncoded(), nullptr);
    EXPECT_EQ(ZXingQRCodeTool::LastResult(), nullptr);
    EXPECT_EQ(PlatformSettings::Current().country, "US");
    EXPECT_NE(&SdkServices::GamesServices(), games);
}

TEST_F(PlatformServicesTest, AFreshGamesServicesSdkIsSetUpAgain) {
    // The set-up flag belongs to the SDK instance: a new one must be activated again.
    GooglePlayAccount::Init(lua::LuaTable());
    PlatformServices::Reset();
    GooglePlayAccount::Init(lua::LuaTable());
    EXPECT_TRUE(GooglePlayAccount::IsActive());
    const auto calls = SdkCalls("games");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Activate {}"), 2) << ::testing::PrintToString(calls);
}
