#pragma once
// A test with its own script environment and the checks script tests share.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "lua/lua_env.h"
#include "support/test_env.h"

namespace testing_support {

// Runs a chunk that must succeed (a failing one fails the test); its value when R is not void.
template <class R = void>
R RunLua(lua::LuaEnv& env, const std::string& code) {
    auto r = env.DoString<R>(code);
    EXPECT_TRUE(r.ok) << r.error;
    if constexpr (!std::is_void_v<R>) return r.value;
}

// For bridge tests: note(self, what) keeps what a bound function was told,
// marked when its first argument was not `entity`; joined() gives the journal.
inline const char* const kEntityJournalLua = R"(
    entity = { name = 'entity' }
    journal = {}
    function note(self, what) journal[#journal + 1] = (self == entity and '' or 'NOT-ENTITY ') .. what end
    function joined() return table.concat(journal, ',') end
)";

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
