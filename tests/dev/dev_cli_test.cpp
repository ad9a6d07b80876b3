// The `salvo dev` command: it takes salvo run's options, runs a project folder and
// fails clearly without one; `salvo run` keeps its own options.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_env.h"

namespace dev_test {
namespace {

using testing_support::RunProgram;

// The tests see only the exit status and the output, as a user at a shell would.
testing_support::CommandRun Salvo(const std::string& arguments) { return RunProgram("salvo", arguments); }

// Each option is looked for in both help texts, so dropping it from either command fails.
// PROJECT_DIR and --package are checked for one command each, since they say what that command
// runs.
TEST(SalvoDevCli, TakesTheOptionsOfSalvoRun) {
    const testing_support::CommandRun dev = Salvo("dev --help");
    EXPECT_EQ(dev.status, 0);
    const testing_support::CommandRun run = Salvo("run --help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--data", "--settings", "--set", "--platform", "--network", "--device", "--frames",
                               "--seconds", "--fixed-dt", "--gateway", "--touches", "--frame-stats"}) {
        EXPECT_NE(dev.output.find(option), std::string::npos) << option;
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
    EXPECT_NE(dev.output.find("PROJECT_DIR"), std::string::npos);
    EXPECT_NE(run.output.find("--package"), std::string::npos);
}

TEST(SalvoDevCli, RunsTheSampleProjectAndRefusesAMissingOne) {
    testing_support::TempDir dir;
    const std::filesystem::path project = dir / "project";
    // A copy, because the test deletes main.lua from it further down.
    std::filesystem::copy(std::filesystem::path(SALVO_SOURCE_DIR) / "sample" / "project", project,
                          std::filesystem::copy_options::recursive);
    // 30 frames of 0.02 are 0.6 seconds of game time, so the run ends by itself. Port 1 on the
    // local machine normally has no listener, so gateway requests fail quickly.
    const testing_support::CommandRun run =
        Salvo("dev " + project.string() + " --frames 30 --fixed-dt 0.02 --gateway http://127.0.0.1:1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[dev] built " + project.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[Game] require 'main'"), std::string::npos) << run.output;

    const testing_support::CommandRun missing = Salvo("dev " + (dir / "nothing").string());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.output.find("nothing"), std::string::npos) << missing.output;

    // The project that just ran now lacks its main script, so the failure must come with status 1
    // and name the file by its path in the project.
    std::filesystem::remove(project / "Assets/Code/Lua/main.lua");
    const testing_support::CommandRun broken = Salvo("dev " + project.string() + " --frames 5");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.output.find("salvo dev: Assets/Code/Lua/main.lua"), std::string::npos) << broken.output;
}

}  // namespace
}  // namespace dev_test
