#pragma once
// The process's time zone, fixed once at start-up. With TZ unset glibc looks at
// /etc/localtime again on every local-time conversion (a stat per mktime; libzip
// converts the time of every ZIP entry it opens): naming the system zone in TZ
// makes it read the zone once.

namespace util {

// Sets TZ to the system zone when it is unset, then tzset(). Call first in main,
// before any thread starts (setenv).
void PinTimeZone();

}  // namespace util
