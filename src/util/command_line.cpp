#include "util/command_line.h"

namespace util {

void PrepareCommandLine(CLI::App& app, const std::string& program, const std::string& version, bool versionFlag) {
    if (versionFlag) app.set_version_flag("--version", program + " " + version, "Print the version and exit");
    app.footer(kExitStatusHelp);
    app.failure_message([program](const CLI::App*, const CLI::Error& e) {
        return program + ": " + e.what() + "\n" + program + ": run with --help for the options\n";
    });
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        // Help, version and a callback's own status stand; every other parse error is a usage error.
        if (status == kExitSuccess || e.get_name() == "RuntimeError") return status;
        return kExitUsage;
    }
}

CLI::Validator AboveZero() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value)) return "'" + text + "' is not a number";
            return value > 0 ? std::string() : "must be above 0, not " + text;
        },
        "NUMBER > 0");
}

}  // namespace util
