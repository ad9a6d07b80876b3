#pragma once
// A calendar reading without a time zone: what a clock shows, to the
// millisecond. Local and server readings are both plain DateTimes; the clock
// operations of GHelper decide which one a value is. Scripts receive it as a
// table {year, month, day, hour, minute, second, millisecond} or as the
// milliseconds of the reading counted from 1970-01-01 00:00:00.
#include <compare>
#include <cstdint>
#include <string>

struct DateTime {
    std::int32_t year = 1970;
    std::int32_t month = 1;   // 1..12
    std::int32_t day = 1;     // 1..31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;

    // Milliseconds of the reading from 1970-01-01 00:00:00 (negative before).
    // Fields out of their range roll over (month 13 = January of the next year).
    // Both directions keep to the years -32000..32000: beyond, the nearest end.
    std::int64_t ToUnixMilliseconds() const;
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds);

    // Whole days from 0001-01-01 to the date (the time of day is ignored).
    std::int64_t DaysSinceEpoch0001() const;

    // "yyyy-MM-dd HH:mm:ss.fff"
    std::string ToString() const;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.ToUnixMilliseconds() == b.ToUnixMilliseconds();
    }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
        return a.ToUnixMilliseconds() <=> b.ToUnixMilliseconds();
    }
};
