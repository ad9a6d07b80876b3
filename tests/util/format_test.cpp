/*
 * Runs composite format strings through Format and compares the results with literal texts kept in
 * tables. A row calls Format while its table is being built, so the loop below a table only
 * compares finished strings. The enumeration test is the one that changes shared state:
 * SetEnumNamer installs the function that later Format calls ask for names. That test installs its
 * own namer, then none, and ends with the one of the Lua binding, so the order of its steps
 * matters.
 */
#include "util/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lua/lua_class.h"

namespace {

struct FormatCase {
    // Printed when the row fails, since the rows of a table share one assertion.
    const char* name;
    std::string expected;
    std::string actual;
};

TEST(Format, CompositeItemsAndSpecifiers) {
    // Arguments count from zero and may come in any order, so "{1}-{0}" with 1 and 2 gives "2-1".
    // An item without its argument or its closing brace comes out as written. -0.01 to one decimal
    // rounds to zero and loses its sign.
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

// Format strings ship with localization texts: sizes in them are capped at a
// width of 1024 and a precision of 99, so one item cannot build megabytes.
TEST(Format, WidthsPrecisionsAndPatternsAreCapped) {
    const std::string sharps(600, '#');
    // At precision 99, D gives 98 zeros and the 7, with a minus sign on top of those digits; X
    // gives 97 zeros and FF. The width of 1024 includes the text, so "a" gets 1023 spaces.
    // 2147483648 does not fit in a signed 32-bit number and the twenty nines do not fit in 64
    // bits, so reading the digits must not overflow before the cap applies.
    const FormatCase cases[] = {
        {"decimal precision", std::string(98, '0') + "7", Format("{0:D300000}", 7)},
        {"negative decimal precision", "-" + std::string(98, '0') + "7", Format("{0:D2147483648}", -7)},
        {"hex precision", std::string(97, '0') + "FF", Format("{0:X99999999999999999999}", 255)},
        {"fixed precision", "1." + std::string(99, '0'), Format("{0:F1000}", 1.0)},
        {"width", std::string(1023, ' ') + "a", Format("{0,300000000}", "a")},
        {"most negative width", "a" + std::string(1023, ' '), Format("{0,-2147483648}", "a")},
        {"many optional decimals of zero", "0", Format("{0:#." + sharps + "}", 0)},
        {"many optional decimals", "1.25", Format("{0:0." + sharps + "}", 1.25)},
        {"many integer zeros", std::string(1023, '0') + "5", Format("{0:" + std::string(5000, '0') + "}", 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
}

}  // namespace

namespace {

// en-US rounds half away from zero, after taking doubles to 15 significant digits and
// floats to 7: 1.25 -> "1.3" (half to even would give "1.2").
TEST(Format, RoundsHalfAwayFromZero) {
    // 99.95 becomes 100.0, so the carry must be able to add a digit in front. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold: an integer sent through double would end in 992.
    const FormatCase cases[] = {
        {"half up", "1.3", Format("{0:0.0}", 1.25)},
        {"half up, negative", "-1.3", Format("{0:0.0}", -1.25)},
        {"half of an even digit", "0.3", Format("{0:0.0}", 0.25)},
        {"fixed", "2.68", Format("{0:F2}", 2.675)},  // 2.67499999... in binary, 2.675 to 15 digits
        {"zero decimals", "3", Format("{0:F0}", 2.5)},
        {"carry into a new digit", "100.0", Format("{0:0.0}", 99.95)},
        {"below the first digit", "0.1", Format("{0:0.0}", 0.05)},
        {"grouped", "1,234.57", Format("{0:N2}", 1234.565)},
        {"percent", "12.35 %", Format("{0:P2}", 0.12345)},
        {"float at its own precision", "42.3%", Format("{0:0.0}%", 0.4225f * 100)},
        {"float one decimal", "1.3", Format("{0:0.0}", 1.25f)},
        {"large integer keeps its digits", "9,007,199,254,740,993.00", Format("{0:N2}", 9007199254740993LL)},
        {"optional digits", "0.13", Format("{0:0.##}", 0.125)},
        {"not a number", "NaN", Format("{0:0.0}", std::numeric_limits<double>::quiet_NaN())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
}

// Only Shade is registered with the Lua binding, which lets the test tell the two sources of names
// apart.
enum class Tint : int32_t { Red = 0, Blue = 2 };
enum class Shade : int32_t { Light = 1, Dark = 3 };

SALVO_LUA_MODULE(format_test) { lua::Enum<Shade>("FormatTestShade", {{"Light", Shade::Light}, {"Dark", Shade::Dark}}); }

// Names come from whoever registers them (the Lua binding); without a name the number stays.
TEST(Format, EnumerationValuesPrintTheirNames) {
    SALVO_LUA_ADD_MODULE(format_test);
    // Static, so that the lambda can use them without a capture and the pointers it returns stay
    // valid.
    static const std::string kRed = "Red", kBlue = "Blue";
    // A null result means there is no name, and Format prints the number, as for 7.
    SetEnumNamer([](std::type_index type, std::int64_t value) -> const std::string* {
        if (type != typeid(Tint)) return nullptr;
        return value == 0 ? &kRed : value == 2 ? &kBlue : nullptr;
    });
    EXPECT_EQ("Blue Red 7", Format("{0} {1} {2}", Tint::Blue, Tint::Red, static_cast<Tint>(7)));
    SetEnumNamer(nullptr);
    EXPECT_EQ("2", Format("{0}", Tint::Blue));
    // Shade 5 has no registered name and Tint has no registration, so both print as numbers.
    SetEnumNamer(&lua::EnumValueName);  // the registrations' names, as in every program
    EXPECT_EQ("Dark 5 2", Format("{0} {1} {2}", Shade::Dark, static_cast<Shade>(5), Tint::Blue));
}

}  // namespace
