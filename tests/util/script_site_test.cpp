// The calling script's place: the innermost scope answers, and leaving a scope, also by an
// exception (Lua errors unwind as C++ exceptions), gives the outer caller back.
#include "util/script_site.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Named(void* state) { return *static_cast<std::string*>(state); }

TEST(ScriptSite, TheInnermostCallerAnswersUntilItsScopeEnds) {
    EXPECT_EQ(util::ScriptCallSite(), "") << "no script is calling";
    std::string outer = "main.lua:3", inner = "game/gun.lua:12";
    {
        const util::ScriptCallScope a(&Named, &outer);
        EXPECT_EQ(util::ScriptCallSite(), "main.lua:3");
        {
            const util::ScriptCallScope b(&Named, &inner);
            EXPECT_EQ(util::ScriptCallSite(), "game/gun.lua:12");
        }
        EXPECT_EQ(util::ScriptCallSite(), "main.lua:3");
        try {
            const util::ScriptCallScope b(&Named, &inner);
            throw std::runtime_error("a script error unwinding");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(util::ScriptCallSite(), "main.lua:3");
    }
    EXPECT_EQ(util::ScriptCallSite(), "");
}

}  // namespace
