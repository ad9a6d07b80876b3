/*
 * Checks calendar conversion, time stamps and the server clock, using a device clock that the
 * tests set by hand. SetDevice installs a function that returns a fixed instant and UTC offset,
 * and GHelper's clock readings are derived from it. The device clock and the offset to the server
 * are shared static state, so the fixture calls Reset before and after each of its tests. The
 * conversion tests pass their own dates and need no clock.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_env.h"
#include "util/ghelper.h"

namespace {

using namespace std::chrono;

// Takes the fields in the order of DateTime, with midnight as default. Out-of-range values pass
// through unchanged, which the rollover check needs for month 13.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) { return {y, mo, d, h, mi, s, ms}; }

// Sets the device clock for one test and puts the system clock back after it.
class GHelperClock : public ::testing::Test {
protected:
    void SetUp() override { GHelper::Reset(); }
    void TearDown() override { GHelper::Reset(); }

    void SetDevice(system_clock::time_point utc, seconds utcOffset = seconds(0)) {
        // Both values are captured by copy, so the function outlives this call and time stands
        // still until the next SetDevice.
        GHelper::SetDeviceClock([=] { return GHelper::DeviceTime{utc, utcOffset}; });
    }
    static system_clock::time_point Utc(std::int64_t ms) { return system_clock::time_point(milliseconds(ms)); }
};

TEST(DateTime, ConvertsBothWaysAndRollsOver) {
    EXPECT_EQ(At(1970, 1, 1).ToUnixMilliseconds(), 0);
    // One millisecond before 1970 has to borrow through all fields down to the year; division that
    // truncates toward zero would leave a negative millisecond.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).ToString(), "1969-12-31 23:59:59.999");
    // The year 2000 divides by 400, so it has a leap day although it is a century year.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(951782400000).ToString(), "2000-02-29 00:00:00.000");
    EXPECT_EQ(At(2023, 13, 1).ToString(), "2024-01-01 00:00:00.000");
    EXPECT_EQ(At(1, 1, 1).DaysSinceEpoch0001(), 0);
    EXPECT_EQ(At(1970, 1, 1).DaysSinceEpoch0001(), 719162);
}

// Readings from scripts may hold any 64-bit count or 32-bit fields: both
// directions keep to the years -32000..32000, never overflowing.
TEST(DateTime, ReadingsBeyondTheCalendarTakeTheNearestEnd) {
    const DateTime last = DateTime::FromUnixMilliseconds(INT64_MAX);
    EXPECT_EQ(last.ToString(), "32000-01-01 00:00:00.000");
    EXPECT_EQ(DateTime::FromUnixMilliseconds(INT64_MIN).year, -32000);
    // Both counts lie far beyond the first year, so they end at the same value.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(INT64_MIN + 1), DateTime::FromUnixMilliseconds(INT64_MIN));
    DateTime fields;
    // With the fields at their maximum, the sum must still land beyond the last date that a count
    // converts to. An overflow on the way would show as a smaller or negative number.
    fields.year = INT32_MAX, fields.month = INT32_MAX, fields.day = INT32_MAX, fields.hour = INT32_MAX;
    fields.minute = INT32_MAX, fields.second = INT32_MAX, fields.millisecond = INT32_MAX;
    EXPECT_GT(fields.ToUnixMilliseconds(), last.ToUnixMilliseconds());
    fields.year = INT32_MIN, fields.month = INT32_MIN, fields.day = INT32_MIN, fields.hour = INT32_MIN;
    fields.minute = INT32_MIN, fields.second = INT32_MIN, fields.millisecond = INT32_MIN;
    EXPECT_LT(fields.ToUnixMilliseconds(), 0);
    EXPECT_EQ(fields.ToString().substr(0, 6), "-32000");
}

TEST(GHelperTimeStamps, ConvertWithoutAZoneShift) {
    EXPECT_EQ(GHelper::TimeStampToDateTime(0), At(1970, 1, 1));
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(At(1970, 1, 1)), 0);
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(At(1970, 1, 1, 0, 0, 1, 900)), 1);
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(At(1969, 12, 31, 23, 59, 59, 100)), 0) << "truncated toward zero";
    // -1.5 seconds gives -1, where rounding down would give -2.
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(At(1969, 12, 31, 23, 59, 58, 500)), -1);
    EXPECT_EQ(GHelper::TimeStampToDateTime(1700000000).ToString(), "2023-11-14 22:13:20.000");
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(GHelper::TimeStampToDateTime(-123456789)), -123456789);

    // Created here so that it counts only the next conversion. INT32_MAX seconds end in January
    // 2038, so the year 2100 is held at that value and logged once.
    testing_support::LogCapture log;
    EXPECT_EQ(GHelper::DateTimeToTimeStamp(At(2100, 1, 1)), INT32_MAX);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Days count the midnights between two dates: two minutes across midnight are 1, almost a whole
// day without one is 0. Hours count elapsed time and drop the rest toward zero, so 1:59 gives 1
// and, backwards, -1.
TEST(GHelperTimeStamps, CountsMidnightsAndWholeHours) {
    EXPECT_EQ(GHelper::GetNaturalDaysCount(At(2024, 3, 9, 23, 59), At(2024, 3, 10, 0, 1)), 1);
    EXPECT_EQ(GHelper::GetNaturalDaysCount(At(2024, 3, 10, 0, 1), At(2024, 3, 10, 23, 59)), 0);
    EXPECT_EQ(GHelper::GetNaturalDaysCount(At(2024, 3, 10, 0, 1), At(2024, 3, 8, 23, 59)), -2);
    // Counted from 1970 with truncation, both times would fall in day 0 and the result would be 0.
    EXPECT_EQ(GHelper::GetNaturalDaysCount(At(1969, 12, 31, 23), At(1970, 1, 1, 1)), 1);
    EXPECT_EQ(GHelper::GetHoursCount(At(2024, 3, 10, 10, 59), At(2024, 3, 10, 12, 58)), 1);
    EXPECT_EQ(GHelper::GetHoursCount(At(2024, 3, 10, 12, 58), At(2024, 3, 10, 10, 59)), -1);
    EXPECT_EQ(GHelper::GetHoursCount(At(2024, 3, 9, 23), At(2024, 3, 11, 1)), 26);
}

TEST_F(GHelperClock, ServerTimeFollowsTheDeviceClockFromTheSync) {
    // 2023-11-14 22:13:20 UTC on a device at UTC+8.
    SetDevice(Utc(1700000000500), hours(8));
    // 28800 seconds ahead of UTC; the half second of the device clock is dropped.
    const std::int32_t local = 1700000000 + 8 * 3600;
    EXPECT_EQ(GHelper::ServerTime(), local) << "before a sync the device count, local reading";
    EXPECT_EQ(GHelper::LocalNow().ToString(), "2023-11-15 06:13:20.500");

    // The sync keeps the difference between the server's count and the local device count,
    // 1700000000 - 1700028800 = -28800. Later readings add it to the device clock: 90 seconds on,
    // 1700028890 - 28800 = 1700000090.
    GHelper::SyncTimeFromServer(1700000000);
    EXPECT_EQ(GHelper::ServerTime(), 1700000000);
    EXPECT_EQ(GHelper::serverTimeOffset(), -8 * 3600);
    EXPECT_EQ(GHelper::ServerDateTime().ToString(), "2023-11-14 22:13:20.000");
    EXPECT_EQ(GHelper::NoCacheUrl("https://cdn/x/manifest"), "https://cdn/x/manifest?r=1700000000");
    EXPECT_EQ(GHelper::NoCacheUrl("https://cdn/x?a=1"), "https://cdn/x?a=1?r=1700000000");

    SetDevice(Utc(1700000090500), hours(8));
    EXPECT_EQ(GHelper::ServerTime(), 1700000090) << "moves with the device clock";
    SetDevice(Utc(1700003690500), hours(8));
    EXPECT_EQ(GHelper::ServerTime(), 1700003690) << "a clock change shifts it until the next sync";

    GHelper::Reset();
    EXPECT_EQ(GHelper::serverTimeOffset(), 0);
}

TEST_F(GHelperClock, TimeZoneKeepsWholeHoursTowardZero) {
    // Minutes are dropped toward zero on both sides: -3:30 is -12600 seconds, which gives -3 and
    // not -4.
    const struct {
        seconds offset;
        std::int32_t hours;
    } cases[] = {{hours(0), 0}, {hours(8), 8}, {hours(5) + minutes(30), 5}, {-(hours(3) + minutes(30)), -3},
                 {-hours(10), -10}, {minutes(45), 0}};
    for (const auto& c : cases) {
        SetDevice(Utc(0), c.offset);
        EXPECT_EQ(GHelper::GetTimeZone(), c.hours) << c.offset.count();
    }
}

TEST_F(GHelperClock, IclockRoundsHalvesToEvenAndWraps) {
    // Durations keep the clock's own resolution, because the rows at half a millisecond need
    // microseconds.
    const struct {
        system_clock::duration sinceEpoch;
        std::uint32_t expected;
    } cases[] = {
        {milliseconds(1234), 1234u},
        {microseconds(1234400), 1234u},
        {microseconds(1234500), 1234u},  // half, to even
        {microseconds(1235500), 1236u},  // half, to even
        {microseconds(1235501), 1236u},
        {milliseconds(4294967295LL), 4294967295u},
        {milliseconds(4294967296LL), 0u},  // wraps after 2^32 ms
        {milliseconds(4294967296LL + 7), 7u},
    };
    for (const auto& c : cases) {
        // The offset of three hours must not show in the result: iclock counts UTC milliseconds.
        SetDevice(system_clock::time_point(c.sinceEpoch), hours(3));
        EXPECT_EQ(GHelper::iclock(), c.expected) << c.sinceEpoch.count();
    }
}

TEST_F(GHelperClock, SystemClockIsBackAfterReset) {
    SetDevice(Utc(0));
    EXPECT_EQ(GHelper::iclock(), 0u);
    GHelper::Reset();
    const auto now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // Without a sync ServerTime is the local reading. Taking off whole hours leaves up to an hour
    // in zones such as +5:30, and five seconds allow for time passing between the two readings.
    EXPECT_NEAR(static_cast<double>(GHelper::ServerTime() - GHelper::GetTimeZone() * 3600), static_cast<double>(now),
                3600.0 + 5.0);
}

}  // namespace
