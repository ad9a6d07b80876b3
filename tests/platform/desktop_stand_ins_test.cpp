#include <atomic>
#include <thread>

#include "platform/analytics.h"
#include "platform/android_bridge.h"
#include "platform/local_notifications.h"
#include "engine/settings.h"
#include "platform_fixture.h"

using namespace platform_test;

class DesktopStandInsTest : public PlatformTest {};

TEST_F(DesktopStandInsTest, DeviceIdStaysTheSameAcrossRunsOfOneDataFolder) {
    auto first = MakeDesktopAndroidBridge()->getDeviceId("minigame");
    auto second = MakeDesktopAndroidBridge()->getDeviceId("minigame");  // a later run: a new bridge
    EXPECT_EQ(32u, first.size());
    EXPECT_EQ(first, second);
    testing_support::TempDir otherDevice;
    engine::Application::SetPersistentDataPath(otherDevice.str());
    EXPECT_NE(first, MakeDesktopAndroidBridge()->getDeviceId("minigame"));
}

TEST_F(DesktopStandInsTest, BridgeAnswersFromTheSettings) {
    auto& s = PlatformSettings::Current();
    s.country = "DE";
    s.language = "de";
    engine::Screen::SetResolution(1080, 2400);
    engine::Screen::SetSafeArea({0, 0, 1080, 2320});  // the profile's 80-pixel cut-out at the top
    auto bridge = MakeDesktopAndroidBridge();
    EXPECT_EQ("DE", bridge->getCountry());
    EXPECT_EQ("de", bridge->getLanguage());
    EXPECT_TRUE(bridge->hasNotch());
    EXPECT_EQ(80, bridge->getNotchHeight());
    engine::Screen::SetSafeArea({0, 0, 1080, 2400});
    EXPECT_FALSE(bridge->hasNotch());
    bridge->copyTextToClipboard("invite-42");
    EXPECT_EQ("invite-42", DesktopClipboardText());
}

TEST_F(DesktopStandInsTest, AnalyticsDependencyCheckAnswersOnAWorkerThread) {
    for (int status : {0, 2}) {
        PlatformSettings::Current().analyticsDependencyStatus = status;
        auto sdk = MakeDesktopAnalytics();
        std::atomic<int> answered{-1};
        std::atomic<bool> onWorker{false};
        auto main = std::this_thread::get_id();
        sdk->CheckAndFixDependenciesAsync([&](int s) {
            onWorker = std::this_thread::get_id() != main;
            answered = s;
        });
        ASSERT_TRUE(PumpUntil([&] { return answered != -1; }));
        EXPECT_EQ(status, answered.load());
        EXPECT_TRUE(onWorker.load());
        EXPECT_NE(nullptr, sdk->DefaultInstance());
    }
}

TEST_F(DesktopStandInsTest, NotificationsOutliveTheRunAndDueOnesGoToTheLog) {
    const int64_t t0 = 1'800'000'000;
    {
        auto service = MakeDesktopLocalNotifications();
        EXPECT_EQ(-1, service->SendNotification({"", "no channel yet", t0, 0}, "ch"));
        service->RegisterChannel({"ch", "Default Channel", 4, "Generic notifications"});
        EXPECT_EQ(1, service->SendNotification({"", "once", t0 + 60, 0}, "ch"));
        EXPECT_EQ(2, service->SendNotification({"", "hourly", t0 + 30, 3600}, "ch"));
        EXPECT_EQ(3, service->SendNotification({"", "cancelled", t0 + 10, 0}, "ch"));
        service->CancelNotification(3);
    }
    auto later = MakeDesktopLocalNotifications();  // the next run reads what the first stored
    later->DeliverDue(t0);
    EXPECT_EQ(0, log_.Count("[Notification]"));
    later->DeliverDue(t0 + 3700);
    EXPECT_EQ(1, log_.Count("[Notification]  once"));
    EXPECT_EQ(1, log_.Count("[Notification]  hourly"));
    EXPECT_EQ(0, log_.Count("cancelled"));
    later->DeliverDue(t0 + 3700);  // nothing new is due
    EXPECT_EQ(2, log_.Count("[Notification]"));
    MakeDesktopLocalNotifications()->DeliverDue(t0 + 7230);  // the hourly one fires again, once
    EXPECT_EQ(2, log_.Count("hourly"));
    EXPECT_EQ(4, MakeDesktopLocalNotifications()->SendNotification({"", "next", t0, 0}, "ch"));
}

TEST_F(DesktopStandInsTest, ACorruptNotificationFileStartsEmpty) {
    data_.Write("notifications.json", "{not json");
    auto service = MakeDesktopLocalNotifications();
    service->DeliverDue(0);
    EXPECT_EQ(1u, log_.Errors().size());
    service->RegisterChannel({"ch", "n", 4, "d"});
    EXPECT_EQ(1, service->SendNotification({"", "x", 0, 0}, "ch"));
}
