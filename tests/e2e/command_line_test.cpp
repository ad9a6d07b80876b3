// The programs' common command-line rules, seen from outside: --version on each,
// exit status 0 success, 1 failure, 2 usage, and usage lines that read well.
#include "e2e_world.h"

#include "core/defines.h"

namespace e2e {
namespace {

// One run of a program: what to start and what must come of it. A new rule needs just another
// entry in the list below, not a new test body.
struct CommandCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // An argument that begins with TMP/ is moved into the test's own folder before the run.
    std::vector<std::string> args;  // args[0]: the program in build/bin
    int status;
    std::string output;  // a fragment of its output (standard output and error)
};

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {
protected:
    // GoogleTest builds a new fixture for each case, so no case sees files another one left.
    TempDir dir_;
};

// Starts the program as a child process, waits for it, then checks its exit status and its output
// separately, so a wrong status does not hide a wrong message.
TEST_P(CommandLineTest, StatusAndLine) {
    const CommandCase& c = GetParam();
    // A copy, since the parameter is const and the paths are filled in per run.
    std::vector<std::string> args = c.args;
    args[0] = Bin(args[0]).string();
    // TMP/p becomes p inside the test's folder. TMP/ alone leaves an empty rest and so names the
    // folder itself, where out.log is placed too. The prefix counts only at the start of an
    // argument.
    for (std::string& a : args)
        if (a.rfind("TMP/", 0) == 0) a = (dir_.path() / a.substr(4)).string();
    Child child(args, dir_.path() / "out.log");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Wait(), c.status) << child.Output();
    // Read after Wait, so it covers all the program printed up to its exit.
    const std::string output = child.Output();
    EXPECT_NE(output.find(c.output), std::string::npos) << output;
    // Checked for every case, whatever message it expects: no output may contain this run of
    // digits.
    EXPECT_EQ(output.find("179769313486231570814527423731704356798070567525844996598917476803157260780028538760"),
              std::string::npos)
        << output;
}

// The programs carry the version built into the app: 1001009 is 1.0.1009.
const std::string kVersion = std::to_string(GameVersion::code / 1000000) + "." +
                             std::to_string(GameVersion::code / 10000 % 100) + "." +
                             std::to_string(GameVersion::code % 10000);

// The test creates none of the TMP paths it names, and some cases rest on that: with linux the
// platform is accepted and the run then fails with 1 for want of a package, while beos is refused
// with 2 before that. The misspelt --relase is the unknown option itself and must stay so. A bare
// --version prints the version, but after --project and --out it expects a value. The lambda at
// the end turns each name into a test name, such as
// Cases/CommandLineTest.StatusAndLine/FramesZero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandCase{"SalvoVersion", {"salvo", "--version"}, 0, "salvo " + kVersion + "\n"},
        CommandCase{"PackVersion", {"salvo-pack", "--version"}, 0, "salvo-pack " + kVersion + "\n"},
        CommandCase{"ServeVersion", {"salvo-serve", "--version"}, 0, "salvo-serve " + kVersion + "\n"},
        CommandCase{"HelpStatesTheExitRule", {"salvo", "run", "--help"}, 0, "Exit status: 0 success, 1 failure"},
        CommandCase{"PackHelpStatesTheExitRule", {"salvo-pack", "--help"}, 0, "2 usage error"},
        CommandCase{"NoSubcommand", {"salvo"}, 2, "salvo: A subcommand is required"},
        CommandCase{"FramesZero",
                    {"salvo", "run", "--package", "TMP/p", "--data", "TMP/d", "--frames", "0"},
                    2,
                    "salvo: --frames: must be above 0, not 0"},
        CommandCase{"SecondsNotANumber",
                    {"salvo", "run", "--package", "TMP/p", "--data", "TMP/d", "--seconds", "soon"},
                    2,
                    "salvo: --seconds: 'soon' is not a number"},
        CommandCase{"UnknownPlatform",
                    {"salvo", "run", "--package", "TMP/p", "--data", "TMP/d", "--platform", "beos"},
                    2,
                    "{android,ios,osx,windows,linux}"},
        CommandCase{"LinuxPlatformIsKnown",
                    {"salvo", "run", "--package", "TMP/p", "--data", "TMP/d", "--platform", "linux"},
                    1,
                    "salvo run: no app package at"},
        CommandCase{"UnknownOption", {"salvo-serve", "--relase", "x"}, 2, "salvo-serve: "},
        CommandCase{
            "PortOutOfRange", {"salvo-serve", "--release", "x", "--port", "70000"}, 2, "not in range 0 to 65535"},
        CommandCase{"ServeFailure", {"salvo-serve", "--release", "TMP/absent"}, 1, "salvo-serve: "},
        CommandCase{"ApiWithoutOutput", {"salvo", "api"}, 2, "give at least one of"},
        CommandCase{"PackWithoutProject", {"salvo-pack"}, 2, "salvo-pack: --project and --out are required"},
        CommandCase{"PackVersionWithoutValue",
                    {"salvo-pack", "--project", "TMP/p", "--out", "TMP/o", "--version"},
                    2,
                    "--version needs the release's MAJOR.MINOR.SUB"},
        CommandCase{"PackFailure", {"salvo-pack", "--project", "TMP/absent", "--out", "TMP/o"}, 1, "salvo-pack: "},
        CommandCase{
            "NewRefusesAFolderInUse", {"salvo", "new", "TMP/"}, 1, "is not an empty folder; nothing was written"},
        CommandCase{"NewWithoutFolder", {"salvo", "new"}, 2, "salvo: DIR is required"},
        CommandCase{"KeygenRefusesPackOptions",
                    {"salvo-pack", "--keygen", "TMP/keys", "--project", "TMP/p", "--out", "TMP/o"},
                    2,
                    "salvo-pack: --keygen only writes a key pair"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
