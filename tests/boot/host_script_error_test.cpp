// Errors of the entry script end the update hand-off and reach the log with
// their traceback; the host itself keeps running.
#include "host_fixture.h"

namespace host_test {
namespace {

struct ScriptErrorCase {
    const char* name;
    const char* mainSource;  // nullptr: no main module at all
    std::vector<std::string> expected;  // fragments of the error line
};

class HostScriptErrorTest : public HostTest, public ::testing::WithParamInterface<ScriptErrorCase> {};

TEST_P(HostScriptErrorTest, ReachesTheLogWithTraceback) {
    const ScriptErrorCase& c = GetParam();
    if (c.mainSource) Script("main", c.mainSource);
    else std::filesystem::remove(package_ / ("Resources/" + LuaFilePicker::AssetPath("main")));
    Script("broken.module", "local x = = 1");

    Boot();
    Frames(6, 1.0f / 60.0f);
    const auto errors = log_.Errors();
    ASSERT_FALSE(errors.empty());
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    for (const std::string& fragment : c.expected) EXPECT_NE(all.find(fragment), std::string::npos) << all;
    EXPECT_NE(all.find("stack traceback"), std::string::npos) << all;
    EXPECT_NE(all.find("chunk"), std::string::npos) << all;

    // The host goes on ticking; the environment stays for the scripts' inspection.
    EXPECT_EQ(HostCount(), 1);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    Frames(2, 1.0f / 60.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostScriptErrorTest,
    ::testing::Values(
        ScriptErrorCase{"RuntimeError",
                        "local function explode() error('boom from main') end\nlocal function outer() explode() end\nouter()",
                        {"boom from main", "explode", "outer"}},
        ScriptErrorCase{"SyntaxErrorInRequiredModule", "require 'broken.module'", {"broken.module"}},
        ScriptErrorCase{"MissingEntry", nullptr, {"module 'main' not found"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host_test
