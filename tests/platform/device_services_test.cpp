#include "core/callback_help.h"
#include "core/game_host.h"
#include "core/prefs_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "platform/android_bridge.h"
#include "platform/phone_helper.h"
#include "platform/ump_sdk.h"
#include "platform_fixture.h"

using namespace platform_test;

class DeviceServicesTest : public PlatformTest {
protected:
    void TearDown() override {
        GameHost::UIResolution() = {0.0f, 0.0f};
        PlatformTest::TearDown();
    }
};

TEST_F(DeviceServicesTest, NotchHeightIsScaledToTheUiCanvas) {
    GameHost::UIResolution() = {750.0f, 1334.0f};  // taken from the UI canvas at boot
    engine::Screen::SetResolution(1080, 2400);
    engine::Screen::SetSafeArea({0, 0, 1080, 2320});  // an 80-pixel cut-out at the top
    EXPECT_TRUE(PhoneHelper::HasNotch());
    EXPECT_EQ(44, PhoneHelper::GetNotchHeight());  // 80 * 1334 / 2400
    engine::Screen::SetResolution(1080, 0);
    EXPECT_EQ(0, PhoneHelper::GetNotchHeight());
}

TEST_F(DeviceServicesTest, OffAndroidTheFixedFallbacksApply) {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Screen::SetResolution(1080, 2400);
    engine::Screen::SetSafeArea({0, 0, 1080, 2320});
    EXPECT_EQ("CN", PhoneHelper::Country());
    EXPECT_EQ("editor", PhoneHelper::MacAddress());
    EXPECT_EQ("editor", PhoneHelper::Language());
    EXPECT_EQ("editor", PhoneHelper::IDFA("minigame"));
    EXPECT_EQ("", PhoneHelper::GetUriScheme());
    EXPECT_EQ(0, PhoneHelper::GetNotchHeight());
    EXPECT_FALSE(PhoneHelper::IsGooglePlayServicesAvailable());
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), PhoneHelper::DeviceUDID());
    PrefsHelper::SetInt("Version", 7);
    PhoneHelper::ForceQuit();
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_FALSE(std::filesystem::exists(PrefsHelper::FilePath())) << "off Android the preferences are not saved";
    EXPECT_TRUE(SdkCalls("bridge").empty());
}

TEST_F(DeviceServicesTest, OnAndroidCallsGoThroughTheBridge) {
    PlatformSettings::Current().country = "BR";
    PlatformSettings::Current().language = "pt";
    EXPECT_EQ("BR", PhoneHelper::Country());
    EXPECT_EQ("pt", PhoneHelper::Language());
    EXPECT_EQ("todo android", PhoneHelper::IDFA("minigame"));
    PhoneHelper::CopyToSystem("room 42");
    EXPECT_EQ("room 42", DesktopClipboardText());
    auto id = PhoneHelper::DeviceUDID();
    PlatformServices::Reset();  // a later run of the app
    EXPECT_EQ(id, PhoneHelper::DeviceUDID());
}

TEST_F(DeviceServicesTest, ForceQuitSavesThePreferencesBeforeTheBridgeEndsTheRun) {
    PrefsHelper::SetString("Locale", "pt-BR");
    PhoneHelper::ForceQuit();
    EXPECT_TRUE(engine::Application::isQuitting());
    ASSERT_TRUE(std::filesystem::exists(PrefsHelper::FilePath()));
    EXPECT_NE(std::string::npos, testing_support::ReadFile(PrefsHelper::FilePath()).find("pt-BR"));
    EXPECT_EQ("forceQuit {}", SdkCalls("bridge").back());
}

TEST_F(DeviceServicesTest, ConsentResultsArriveAsCallbackMessagesToUMPSDK) {
    struct Case {
        const char* cmd;
        int successes;
        int failures;
    };
    const Case cases[] = {
        {"onConsentFormDismissed", 1, 0},
        {"onConsentInfoUpdateFailure", 0, 1},
        {"onConsentFormLoadFailure", 0, 1},
        {"consentInformationNotAvailable", 0, 1},
        {"somethingElse", 0, 0},
    };
    auto go = engine::GameObject::Create("UMPSDK holder");
    auto* ump = go->AddComponent<UMPSDK>();
    EXPECT_EQ("UMPSDK", go->name());
    ump->Init();
    for (const auto& c : cases) {
        PlatformSettings::Current().consentResult = c.cmd;
        int successes = 0, failures = 0;
        ump->Show([&] { ++successes; }, [&] { ++failures; });
        EXPECT_EQ(0, successes + failures) << "the answer comes as a message, on a later frame";
        CallbackHelp::DoAction();
        EXPECT_EQ(c.successes, successes) << c.cmd;
        EXPECT_EQ(c.failures, failures) << c.cmd;
    }
    EXPECT_EQ(R"(initUMPReceiver {"receiver":"UMPSDK","method":"Callback"})", SdkCalls("bridge")[1]);
}

TEST_F(DeviceServicesTest, ConsentCallbackThatIsNotAJsonObjectIsAnError) {
    auto go = engine::GameObject::Create("x");
    auto* ump = go->AddComponent<UMPSDK>();
    int calls = 0;
    UMPSDK::onSuccess() = [&] { ++calls; };
    go->SendMessage("Callback", "[\"onConsentFormDismissed\"]");
    ump->Callback("not json");
    EXPECT_EQ(0, calls);
    EXPECT_EQ(2u, log_.Errors().size());
}
