// Modules of bindings are added explicitly (a floor's RegisterLua) and run once each,
// before the next environment or listing, however often and whenever they are added.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_class.h"
#include "lua/lua_env.h"

namespace {

int g_runs = 0;

struct LateProbe {
    static int Answer() { return 42; }
};

SALVO_LUA_MODULE(modules_test_late) {
    ++g_runs;
    lua::Class<LateProbe>("ModulesTestLate").Static("Answer", &LateProbe::Answer);
}

bool Listed(const std::string& name) {
    for (const lua::ClassInfo* c : lua::AllRegistered().classes)
        if (c->name == name) return true;
    return false;
}

TEST(LuaModules, RunOnceBeforeTheNextEnvironmentHoweverOftenTheyAreAdded) {
    lua::LuaEnv before;  // built before the module is added: it never sees it
    EXPECT_FALSE(Listed("ModulesTestLate"));
    SALVO_LUA_ADD_MODULE(modules_test_late);
    SALVO_LUA_ADD_MODULE(modules_test_late);
    EXPECT_EQ(0, g_runs) << "adding does not run it";

    lua::LuaEnv after;
    EXPECT_EQ(1, g_runs);
    auto r = after.DoString<int>("return ModulesTestLate.Answer()");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(42, r.value);
    EXPECT_TRUE(before.DoString<bool>("return ModulesTestLate == nil").value);

    SALVO_LUA_ADD_MODULE(modules_test_late);
    lua::LuaEnv again;
    EXPECT_TRUE(Listed("ModulesTestLate"));
    EXPECT_EQ(1, g_runs) << "a module runs once per process";
}

}  // namespace
