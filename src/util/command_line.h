#pragma once
// What every program of the framework does alike on its command line: a
// --version flag, one exit-status rule stated at the end of --help, usage
// errors as one line "PROGRAM: message" (exit status 2), and range checks
// that say the range in words.
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace util {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 success, 1 failure (one line on standard error says why), 2 usage error.";

// "PROGRAM VERSION" for --version (unless the program gives that name another
// meaning: versionFlag false), the exit-status footer and the usage-error line.
void PrepareCommandLine(CLI::App& app, const std::string& program, const std::string& version, bool versionFlag = true);

// Parses (running the chosen subcommand's callback). Nothing when the program
// goes on; otherwise its exit status: 0 after --help or --version, 2 for a usage
// error, or the code of a CLI::RuntimeError a callback threw.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// A number above 0: "must be above 0, not -1" instead of a 300-digit range.
CLI::Validator AboveZero();

}  // namespace util
