// GHelper time stamps and the server clock. The device clock is a replaceable
// function so tests can set the time and the zone.
#include <ctime>
#include <limits>

#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"
#include "util/services.h"

namespace {

using namespace std::chrono;

GHelper::DeviceTime SystemNow() {
    GHelper::DeviceTime now;
    now.utc = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now.utc);
    std::tm local{};
    // tm_gmtoff counts seconds east of UTC and includes daylight saving time.
    if (::localtime_r(&t, &local)) now.utcOffset = seconds(local.tm_gmtoff);
    return now;
}

// The clocks of the run: the device's (replaced by tests) and the server's offset from it.
struct ClockState {
    GHelper::DeviceClock clock = SystemNow;
    std::int32_t serverTimeOffset = 0;
};
ClockState& Clocks() { return util::Services::Current().Get<ClockState>(); }
GHelper::DeviceClock& Clock() { return Clocks().clock; }

// Saturates instead of wrapping: a value out of range is logged under the operation's name and
// becomes the nearest limit.
std::int32_t ClampToInt32(std::int64_t value, std::string_view operation) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (value < lo || value > hi) {
        util::LogError("[GHelper] {0}: {1} does not fit 32 bits", operation, value);
        return value < lo ? lo : hi;
    }
    return static_cast<std::int32_t>(value);
}

// Milliseconds of the reading, truncated toward zero like the reading itself.
std::int64_t ToMilliseconds(system_clock::duration d) { return duration_cast<milliseconds>(d).count(); }

}  // namespace

// An empty function brings back SystemNow, so Clock() never holds an empty one and DeviceNow can
// call it unchecked.
void GHelper::SetDeviceClock(DeviceClock clock) { Clock() = clock ? std::move(clock) : DeviceClock(SystemNow); }

GHelper::DeviceTime GHelper::DeviceNow() { return Clock()(); }

DateTime GHelper::LocalNow() {
    const DeviceTime now = DeviceNow();
    // The zone offset is added before the conversion, so the DateTime stands for local wall-clock
    // time, not UTC.
    return DateTime::FromUnixMilliseconds(ToMilliseconds(now.utc.time_since_epoch() + now.utcOffset));
}

std::int32_t GHelper::DateTimeToTimeStamp(const DateTime& dateTime) {
    // C++ division truncates toward zero, as the count of whole seconds must.
    return ClampToInt32(dateTime.ToUnixMilliseconds() / 1000, "DateTimeToTimeStamp");
}

DateTime GHelper::TimeStampToDateTime(std::int32_t timeStamp) {
    // Widened before multiplying, because time stamps above 2147483 would overflow 32 bits as
    // milliseconds.
    return DateTime::FromUnixMilliseconds(static_cast<std::int64_t>(timeStamp) * 1000);
}

std::int32_t GHelper::ServerTime() {
    return ClampToInt32(static_cast<std::int64_t>(DateTimeToTimeStamp(LocalNow())) + serverTimeOffset(), "ServerTime");
}

DateTime GHelper::ServerDateTime() { return TimeStampToDateTime(ServerTime()); }

void GHelper::SyncTimeFromServer(std::int32_t serverTime) {
    Clocks().serverTimeOffset =
        ClampToInt32(static_cast<std::int64_t>(serverTime) - DateTimeToTimeStamp(LocalNow()), "SyncTimeFromServer");
}

std::int32_t GHelper::GetTimeZone() {
    // Whole hours, cut toward zero: an offset of 5:30 gives 5, and -3:30 gives -3.
    return static_cast<std::int32_t>(duration_cast<hours>(DeviceNow().utcOffset).count());
}

std::uint32_t GHelper::iclock() {
    const auto sinceEpoch = DeviceNow().utc.time_since_epoch();
    // round() of chrono rounds halves to even.
    const auto ms = round<milliseconds>(sinceEpoch).count();
    // Keeps the low 32 bits, so the value wraps about every 49.7 days; unsigned subtraction of two
    // readings stays right across one wrap.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

// Subtracts day numbers, not elapsed time, so 23:59 to 00:01 on the next day counts as 1. The
// result is negative when dtEnd falls on an earlier day.
std::int32_t GHelper::GetNaturalDaysCount(const DateTime& dtStart, const DateTime& dtEnd) {
    return ClampToInt32(dtEnd.DaysSinceEpoch0001() - dtStart.DaysSinceEpoch0001(), "GetNaturalDaysCount");
}

// Counts full hours, cut toward zero: 119 minutes give 1, and -119 give -1.
std::int32_t GHelper::GetHoursCount(const DateTime& dtStart, const DateTime& dtEnd) {
    return ClampToInt32((dtEnd.ToUnixMilliseconds() - dtStart.ToUnixMilliseconds()) / 3'600'000, "GetHoursCount");
}

// The number changes once a second, so calls within the same second give the same URL. The "?" is
// added as is, so url must not carry a query already.
std::string GHelper::NoCacheUrl(const std::string& url) { return Format("{0}?r={1}", url, ServerTime()); }

std::int32_t GHelper::serverTimeOffset() { return Clocks().serverTimeOffset; }
void GHelper::SetServerTimeOffset(std::int32_t seconds) { Clocks().serverTimeOffset = seconds; }

void GHelper::Reset() {
    util::Services::Current().Reset<ClockState>();
    deviceCryptKey_.clear();
}
