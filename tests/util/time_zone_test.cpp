#include "util/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Restores the process's TZ after a test.
class TimeZoneTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (given_) ::setenv("TZ", given_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> given_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

std::time_t NoonOfMidsummer() {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = 21;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::mktime(&noon);
}

TEST_F(TimeZoneTest, PinningKeepsTheSystemZone) {
    ::unsetenv("TZ");
    ::tzset();
    const std::time_t system = NoonOfMidsummer();
    util::PinTimeZone();
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_EQ(NoonOfMidsummer(), system);
}

TEST_F(TimeZoneTest, AGivenZoneIsKept) {
    ::setenv("TZ", "UTC-3", 1);
    util::PinTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "UTC-3");
    std::tm utc{};
    const std::time_t at = NoonOfMidsummer();
    gmtime_r(&at, &utc);
    EXPECT_EQ(utc.tm_hour, 9);
}

}  // namespace
