/*
 * Runs Lua expressions on Vector3 and Vector2 values and checks what comes back as glm vectors,
 * numbers, booleans or text. Tables of cases go through Eval in a loop, with the expression
 * streamed into the assertion so that a failure names its row. Code that must be refused goes to
 * env.DoString instead, where only the ok flag is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lua_test.h"

namespace {

class Vector3 : public testing_support::LuaTest {};

TEST_F(Vector3, ArithmeticAndHelpers) {
    struct Case {
        const char* expr;
        glm::vec3 want;
    } cases[] = {
        {"Vector3.New(1, 2, 3) + Vector3.one", {2, 3, 4}},
        {"Vector3.New(1, 2, 3) - Vector3.one", {0, 1, 2}},
        {"Vector3.New(1, 2, 3) * 2", {2, 4, 6}},
        {"2 * Vector3.New(1, 2, 3)", {2, 4, 6}},
        {"Vector3.New(2, 4, 6) / 2", {1, 2, 3}},
        {"-Vector3.up", {0, -1, 0}},
        {"Vector3.Cross(Vector3.right, Vector3.up)", {0, 0, 1}},
        {"Vector3.Lerp(Vector3.zero, Vector3.New(10, 0, 0), 0.25)", {2.5f, 0, 0}},
        {"Vector3.Lerp(Vector3.zero, Vector3.New(10, 0, 0), 3)", {10, 0, 0}},
        {"Vector3.New(3, 0, 4).normalized", {0.6f, 0, 0.8f}},
        {"Vector3(1, 1, 1)", {1, 1, 1}},
        {"{ x = 1, y = 2, z = 3 }", {1, 2, 3}},
    };
    // Equality here is glm's exact comparison of components, so the wanted values must be the very
    // floats produced. Lerp limits its factor: 0.25 gives 2.5, while 3 gives 10 and not 30. The
    // last row is a plain table with x, y and z, which converts as well.
    for (const Case& c : cases) EXPECT_EQ(c.want, Eval<glm::vec3>(c.expr)) << c.expr;
    EXPECT_FLOAT_EQ(5.0f, Eval<float>("Vector3.New(3, 0, 4).magnitude"));
    EXPECT_FLOAT_EQ(11.0f, Eval<float>("Vector3.Dot(Vector3.New(1, 2, 3), Vector3.New(3, 1, 2))"));
    EXPECT_FLOAT_EQ(11.0f, Eval<float>("Vector3.New(1, 2, 3):Dot(Vector3.New(3, 1, 2))"));
    EXPECT_FLOAT_EQ(5.0f, Eval<float>("Vector3.Distance(Vector3.zero, Vector3.New(0, 3, 4))"));
    // Script equality has a tolerance, unlike glm's: a difference of 0.000001 still counts as
    // equal, 0.1 does not.
    EXPECT_TRUE(Eval<bool>("Vector3.New(1, 2, 3) == Vector3.New(1, 2, 3.000001)"));
    EXPECT_FALSE(Eval<bool>("Vector3.New(1, 2, 3) == Vector3.New(1, 2, 3.1)"));
    EXPECT_EQ("(1.00, -2.50, 3.00)", Eval<std::string>("tostring(Vector3.New(1, -2.5, 3))"));
}

TEST_F(Vector3, TextOfHugeComponentsIsTheirFullValue) {
    struct Case {
        const char* expr;
        const char* want;
    } const cases[] = {
        {"tostring(Vector3.New(1e29, 0, 0))", "(100000001504746621987668885504.00, 0.00, 0.00)"},
        {"tostring(Vector3.New(1e30, -3.4028234663852886e38, 1))",
         "(1000000015047466219876688855040.00, -340282346638528859811704183484516925440.00, 1.00)"},
        {"tostring(Vector2.New(-1e30, 2))", "(-1000000015047466219876688855040.00, 2.00)"},
        {"tostring(Vector3.New(math.huge, -math.huge, 0/0)):gsub('-nan', 'nan')", "(inf, -inf, nan)"},
    };
    // The digits are the nearest float written out in full; the lowest float alone takes 43
    // characters. The gsub removes the sign that some C libraries print for a NaN.
    for (const Case& c : cases) EXPECT_EQ(c.want, Eval<std::string>(c.expr)) << c.expr;
}

TEST_F(Vector3, ValuesAreMutableButConstantsAreFresh) {
    EXPECT_EQ(glm::vec3(5, 0, 0), Eval<glm::vec3>("(function() local v = Vector3.zero; v.x = 5; return v end)()"));
    // Must run after the write above, in the same environment: a shared zero would now read (5, 0,
    // 0).
    EXPECT_EQ(glm::vec3(0, 0, 0), Eval<glm::vec3>("Vector3.zero"));
    EXPECT_FALSE(env.DoString("Vector3.zero.w = 1").ok);
    EXPECT_FALSE(env.DoString("return Vector3.New(1, 2, 3) + 1").ok);
}

TEST_F(Vector3, Vector2IsTheSameValueTypeInTwoDimensions) {
    EXPECT_EQ(glm::vec2(4, 6), Eval<glm::vec2>("Vector2.New(1, 2) + Vector2(3, 4)"));
    EXPECT_EQ(glm::vec2(0, 1), Eval<glm::vec2>("Vector2.up"));
    EXPECT_EQ(glm::vec2(1, 1), Eval<glm::vec2>("Vector2.one"));
    EXPECT_TRUE(Eval<bool>("Vector2.forward == nil and Vector2.Cross == nil"));
    EXPECT_FLOAT_EQ(5.0f, Eval<float>("Vector2.New(3, 4).magnitude"));
    EXPECT_EQ("(1.00, 2.00)", Eval<std::string>("tostring(Vector2.New(1, 2))"));
    // Reading a missing component gives nil, but assigning it is an error.
    EXPECT_TRUE(Eval<bool>("Vector2.New(1, 2).z == nil"));
    EXPECT_FALSE(env.DoString("local v = Vector2.New(1, 2); v.z = 1").ok);
    EXPECT_FALSE(env.DoString("return Vector2.New(1, 2) + Vector3.New(1, 2, 3)").ok);
}

}  // namespace
