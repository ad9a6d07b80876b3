#include "util/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FormatCase {
    const char* name;
    std::string expected;
    std::string actual;
};

TEST(Format, CompositeItemsAndSpecifiers) {
    const FormatCase cases[] = {
        {"plain", "a 1 b", Format("a {0} b", 1)},
        {"reordered", "2-1", Format("{1}-{0}", 1, 2)},
        {"repeated", "x x", Format("{0} {0}", "x")},
        {"escaped braces", "{0} }", Format("{{0}} }}")},
        {"one decimal", "12.5KB/S", Format("{0:0.0}{1}", 12.46, "KB/S")},
        {"two decimals", "42.50%", Format("{0:0.00}%", 42.5f)},
        {"fixed standard", "3.14", Format("{0:F2}", 3.14159)},
        {"grouped", "1,234,567.00", Format("{0:N2}", 1234567)},
        {"zero padded", "007", Format("{0:D3}", 7)},
        {"hex", "1A47E90B", Format("{0:X}", 0x1A47E90Bu)},
        {"bool", "True False", Format("{0} {1}", true, false)},
        {"float shortest", "0.1", Format("{0}", 0.1f)},
        {"right aligned", "   ab", Format("{0,5}", "ab")},
        {"left aligned", "ab   |", Format("{0,-5}|", "ab")},
        {"missing argument kept", "{3}", Format("{3}", 1)},
        {"unterminated kept", "a {0", Format("a {0", 1)},
        {"optional digits", "2.5", Format("{0:0.##}", 2.5)},
        {"negative zero", "0.0", Format("{0:0.0}", -0.01)},
        {"negative", "-1.5", Format("{0:0.0}", -1.5)},
        {"fixed NaN", "NaN FPS", Format("{0:F0} FPS", std::numeric_limits<float>::quiet_NaN())},
        {"fixed infinity", "-Infinity", Format("{0:F2}", -std::numeric_limits<double>::infinity())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
}

}  // namespace
