#include "util/date_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero, so -1 / 12 gives 0; the correction makes it -1. Without it,
    // dates before 1970 would land a day late.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The calendar's years (std::chrono's civil arithmetic holds them); a reading
// beyond, from a script's fields or milliseconds, is taken at the nearest end.
constexpr std::int64_t kYearLimit = 32000;

std::int64_t DaysFrom1970(std::int32_t y, std::int32_t m, std::int32_t d) {
    // Normalise the month first so year_month_day stays valid; days roll over freely.
    std::int64_t months = std::clamp(static_cast<std::int64_t>(y) * 12 + (static_cast<std::int64_t>(m) - 1),
                                     -kYearLimit * 12, kYearLimit * 12);
    const auto yy = static_cast<int>(FloorDiv(months, 12));
    const auto mm = static_cast<unsigned>(months - static_cast<std::int64_t>(yy) * 12 + 1);
    const sys_days first = year_month_day{year{yy}, month{mm}, std::chrono::day{1}};
    return first.time_since_epoch().count() + (static_cast<std::int64_t>(d) - 1);
}

}  // namespace

std::int64_t DateTime::ToUnixMilliseconds() const {
    return DaysFrom1970(year, month, day) * kMsPerDay + static_cast<std::int64_t>(hour) * 3'600'000 +
           static_cast<std::int64_t>(minute) * 60'000 + static_cast<std::int64_t>(second) * 1'000 + millisecond;
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds) {
    static const std::int64_t kFirst = DaysFrom1970(-kYearLimit, 1, 1) * kMsPerDay;
    static const std::int64_t kLast = DaysFrom1970(kYearLimit, 1, 1) * kMsPerDay;
    milliseconds = std::clamp(milliseconds, kFirst, kLast);
    const std::int64_t days = FloorDiv(milliseconds, kMsPerDay);
    std::int64_t rest = milliseconds - days * kMsPerDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    DateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<std::int32_t>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<std::int32_t>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<std::int32_t>(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = static_cast<std::int32_t>(rest / 60'000);
    rest %= 60'000;
    t.second = static_cast<std::int32_t>(rest / 1'000);
    t.millisecond = static_cast<std::int32_t>(rest % 1'000);
    return t;
}

std::int64_t DateTime::DaysSinceEpoch0001() const {
    static const std::int64_t kEpoch0001 = DaysFrom1970(1, 1, 1);
    // Floors after the roll-over, so hour 25 counts toward the next day; 0001-01-01 itself gives
    // 0.
    return FloorDiv(ToUnixMilliseconds(), kMsPerDay) - kEpoch0001;
}

std::string DateTime::ToString() const {
    const DateTime n = FromUnixMilliseconds(ToUnixMilliseconds());
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", n.year, n.month, n.day, n.hour, n.minute,
                  n.second, n.millisecond);
    return buf;
}
