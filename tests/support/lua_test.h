#pragma once
// A test with its own script environment and the checks script tests share.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_env.h"
#include "support/test_env.h"

namespace testing_support {

class LuaTest : public ::testing::Test {
protected:
    // The value of a Lua expression; a failing chunk fails the test.
    template <class T>
    T Eval(const std::string& expr) {
        auto r = env.DoString<T>("return " + expr);
        EXPECT_TRUE(r.ok) << expr << ": " << r.error;
        return r.value;
    }
    void Run(const std::string& code) {
        auto r = env.DoString(code);
        EXPECT_TRUE(r.ok) << r.error;
    }
    // The error of a chunk that must fail.
    std::string ErrorOf(const std::string& code) {
        auto r = env.DoString(code);
        EXPECT_FALSE(r.ok) << code;
        return r.error;
    }

    LogCapture log;  // first: it outlives the environment's last lines
    lua::LuaEnv env;
};

}  // namespace testing_support
