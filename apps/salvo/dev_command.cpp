/*
 * Runs a project folder through a dev session that builds a package in a temporary folder, then
 * hands that package to the player. The subcommand's callback starts it all during the parse and
 * stores the exit code. The temporary folder lives as long as one run and is removed whether or
 * not the session started.
 */
#include "dev_command.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dev/dev_session.h"
#include "run_command.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for the package (and the data folder when none is given).
fs::path MakeWorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "salvo-dev-XXXXXX").string();
    // mkdtemp replaces the six X's inside pattern itself, so the string returned below is the real
    // folder name. An empty path means failure.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

int RunDev(const std::string& project, RunOptions options) {
    const fs::path work = MakeWorkFolder();
    if (work.empty()) {
        util::LogError("salvo dev: cannot make a temporary folder");
        return 1;
    }
    // A data folder the user named is kept; the default one lies inside work and disappears with
    // it after the run.
    if (options.player.dataDir.empty()) options.player.dataDir = (work / "data").string();
    int exitCode = 1;
    {
        // The enclosing block ends the session before work is deleted, so the session never
        // outlives the folder it builds into.
        auto session = dev::DevSession::Start(project, work / "build", options.Resolved());
        if (!session) {
            util::LogError("salvo dev: {0}", session.error());
        } else {
            Player::Options run = options.Resolved();
            run.packageDir = (*session)->packageDir().string();
            (*session)->AttachToFrames();
            exitCode = Player::Run(run);
        }
    }
    // The error is taken and ignored: a leftover temporary folder does not change the run's exit
    // code.
    std::error_code ec;
    fs::remove_all(work, ec);
    return exitCode;
}

}  // namespace

void AddDevCommand(CLI::App& app, int& exitCode) {
    auto project = std::make_shared<std::string>();
    auto options = std::make_shared<RunOptions>();
    CLI::App* dev =
        app.add_subcommand("dev", "Run a project folder without a pack step, reloading what changes while it runs");
    dev->add_option("PROJECT_DIR", *project, "The project folder (as salvo-pack takes it)")
        ->required()
        ->check(CLI::ExistingDirectory);
    AddRunOptions(*dev, *options, false);
    dev->callback([project, options, &exitCode] { exitCode = RunDev(*project, *options); });
}
