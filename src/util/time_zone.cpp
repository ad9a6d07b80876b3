#include "util/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace util {

void PinTimeZone() {
    // ":path" is a zone file; glibc reads it at tzset() and, while TZ keeps this
    // value, not again.
    if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace util
