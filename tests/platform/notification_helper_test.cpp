#include "platform/notification_helper.h"

#include "platform_fixture.h"
#include "util/ghelper.h"

using namespace platform_test;

namespace {

// 2026-12-23 14:10:00 local time, two hours ahead of universal time.
constexpr int64_t kUtcNow = 1'797'984'000 + 12 * 3600 + 10 * 60;  // 2026-12-23 12:10:00 UTC

void FixClock(int64_t utcSeconds) {
    GHelper::SetDeviceClock([utcSeconds] {
        return GHelper::DeviceTime{std::chrono::system_clock::time_point(std::chrono::seconds(utcSeconds)),
                                   std::chrono::hours(2)};
    });
}

}  // namespace

class NotificationHelperTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FixClock(kUtcNow);
    }
    void TearDown() override {
        GHelper::SetDeviceClock(nullptr);
        PlatformTest::TearDown();
    }
};

TEST_F(NotificationHelperTest, RepeatScheduleUsesTodayEvenWhenThePointHasPassed) {
    struct Case {
        int hour, minute;
        int fireHour, fireMinute;
        int64_t interval;
    };
    // Hour -1 stands for the current hour and repeats hourly; the other hours repeat daily.
    // Seconds and milliseconds are dropped: at 14:10:27.500, minute 5 gives 14:05:00.000 today.
    const Case cases[] = {
        {-1, 30, 14, 30, 3600},  // later this hour, then hourly
        {-1, 5, 14, 5, 3600},    // already passed this hour: still today
        {9, 0, 9, 0, 86400},     // already passed today: still today, then daily
        {20, 45, 20, 45, 86400},
    };
    const DateTime now{2026, 12, 23, 14, 10, 27, 500};
    for (const auto& c : cases) {
        auto r = NotificationHelper::RepeatSchedule(now, c.hour, c.minute);
        EXPECT_EQ((DateTime{2026, 12, 23, c.fireHour, c.fireMinute, 0, 0}), r.fireTime) << c.hour << ":" << c.minute;
        EXPECT_EQ(c.interval, r.intervalSeconds);
    }
}

TEST_F(NotificationHelperTest, SchedulesOnTheChannelInLocalTimeAndDeliversWhenDue) {
    NotificationHelper::RegisterNotificationChannel();
    int32_t hourly = NotificationHelper::SendRepeatNotification(-1, 30, "Energy is full");
    int32_t once = NotificationHelper::SendNotification(2026, 12, 24, 8, 0, "Daily reward");
    EXPECT_EQ(1, hourly);
    EXPECT_EQ(2, once);
    auto calls = SdkCalls("notifications");
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(R"(RegisterChannel {"id":"minigame_tower_normal_channel","name":"Default Channel","importance":4})",
              calls[0]);
    const int64_t today1430 = kUtcNow + 20 * 60;
    EXPECT_NE(std::string::npos, calls[1].find("\"fireTime\":" + std::to_string(today1430) + ",\"repeatSeconds\":3600"));
    // Taking 14 h 10 min off the current time gives local midnight, 22:00 UTC on the 22nd; a day
    // and 8 hours later is 08:00 local on the 24th, 06:00 UTC.
    const int64_t tomorrow0800 = kUtcNow - (14 * 3600 + 10 * 60) + 86400 + 8 * 3600;
    EXPECT_NE(std::string::npos, calls[2].find("\"fireTime\":" + std::to_string(tomorrow0800) + ",\"repeatSeconds\":0"));

    NotificationHelper::CancelNotification(once);
    FixClock(today1430 + 5);
    NotificationHelper::DeliverDue();
    EXPECT_EQ(1, log_.Count("Energy is full"));
    FixClock(tomorrow0800 + 1);
    NotificationHelper::DeliverDue();
    // The clock jumps from 14:30:05 to 08:00:01 the next day, past 17 hourly points (15:30 to
    // 07:30), yet the count rises by one: missed repeats are not made up one by one.
    EXPECT_EQ(2, log_.Count("Energy is full"));
    EXPECT_EQ(0, log_.Count("Daily reward"));
}

TEST_F(NotificationHelperTest, AuthorizationCheckWaitsAFrameAndNeverAnswers) {
    bool answered = false;
    NotificationHelper::CheckNotificationAuthorization([&](bool) { answered = true; });
    // The coroutine runner exists once the call returns; the two frames below go past the one it
    // waits for, so an answer would have shown by then.
    EXPECT_NE(nullptr, CoroutineHelper::runner());
    engine::Engine::Step(1.0f / 60);
    engine::Engine::Step(1.0f / 60);
    EXPECT_FALSE(answered);
}
