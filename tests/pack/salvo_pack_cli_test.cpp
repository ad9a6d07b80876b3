// The salvo-pack program: help, exit status, and no progress bar off a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "pack_fixture.h"

namespace pack_test {
namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error together
};

ProgramRun SalvoPack(const std::string& arguments) {
    const std::string command = std::string(SALVO_BINARY_DIR) + "/bin/salvo-pack " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(SalvoPackCli, HelpExplainsEveryOption) {
    const ProgramRun run = SalvoPack("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--project", "--out", "--version", "--platform", "--res-root", "docs/release.md"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST_F(PackTest, ProgramBuildsAndFails) {
    const std::string args = "--project '" + project().string() + "' --out '" + out().string() + "'";
    ProgramRun run = SalvoPack(args + " --version 1.0.1010");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("salvo-pack: version 1.0.1010 (android)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos);  // no progress bar into a pipe
    EXPECT_TRUE(fs::exists(out() / "release" / "version.json"));

    fs::remove(project() / "Assets/Code/Lua/main.lua");
    run = SalvoPack(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Assets/Code/Lua/main.lua: missing"), std::string::npos) << run.output;

    run = SalvoPack("--out '" + out().string() + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("--project"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace pack_test
