/*
 * Declares the options of a game run on a parser command and turns them into what the player
 * takes. Most values are parsed straight into the nested player options; platform and network stay
 * text until Resolved converts them. The option sets are separate functions so that other commands
 * can reuse them, and the run command adds its package folder on top.
 */
#include "run_command.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/device_screens.h"
#include "util/command_line.h"

// Works on a copy, so the parsed options stay as they were and it can be called repeatedly. Both
// names must be known ones, since the parse results are dereferenced unchecked. The membership
// checks in AddRunOptions ensure that for command-line input; code that sets the strings itself
// has to ensure it too.
Player::Options RunOptions::Resolved() const {
    Player::Options resolved = player;
    resolved.platform = *Player::ParsePlatform(platform);
    resolved.network = *Player::ParseNetwork(network);
    return resolved;
}

namespace {

// Built from the engine's table, so a platform added there is accepted on the command line as
// well. ParsePlatform must then know the name, or Resolved has nothing to dereference.
std::vector<std::string> PlatformChoices() {
    std::vector<std::string> names;
    for (const engine::PlatformName& p : engine::kPlatformNames) names.emplace_back(p.name);
    return names;
}

}  // namespace

// The parser keeps references into render, so it must live until the parse is over. The two
// picture timing options need --snapshot, and giving one without it is a parse error.
void AddRenderOptions(CLI::App& command, engine::render::RenderOptions& render) {
    auto* snapshot = command.add_option("--snapshot", render.snapshotDir,
                                        "Write pictures of the run: DIR/frame-NNNNNN.png and the contact sheet "
                                        "DIR/index.html (one a second unless told)");
    command
        .add_option("--snapshot-every", render.snapshotEvery, "With --snapshot: a picture every S seconds of game time")
        ->check(util::AboveZero())
        ->needs(snapshot);
    // The comma splits one argument into several numbers: "1,30,60" becomes three entries, and
    // each must be above zero.
    command
        .add_option("--snapshot-frames", render.snapshotFrames, "With --snapshot: pictures of these frames (N,M,...)")
        ->delimiter(',')
        ->check(util::AboveZero())
        ->needs(snapshot);
    command.add_flag("--window", render.window,
                     "Show the run in a window: the mouse is finger 0, Escape the back key, closing it quits");
    // The range keeps zero and negative scales out, which would leave a window without a size.
    command.add_option("--window-scale", render.windowScale, "The window's size as a share of the screen's (0.5)")
        ->check(CLI::Range(0.05f, 8.0f));
    command.add_flag("--gizmos", render.gizmos,
                     "Draw gizmos over the frames: colliders, map rooms, paths, covers, trails, list records");
}

// Binds the parser to fields of o, so o must outlive the parse and must not be moved before it.
// The callers hold it in a shared pointer for that reason.
void AddRunOptions(CLI::App& command, RunOptions& o, bool dataRequired) {
    Player::Options& options = o.player;
    auto* data = command.add_option("--data", options.dataDir, "The writable data folder (created when missing)");
    // The run command requires a data folder; the dev command passes false because it puts one in
    // its temporary folder when none is named.
    if (dataRequired) data->required();
    command.add_option("--settings", options.settingsFile, "Settings file instead of <package>/settings.json");
    command.add_option("--set", options.overrides, "Override one setting: key=value (repeatable)");
    // Checked here as text, so that a wrong name is reported by the parser together with the
    // accepted choices and never reaches Resolved.
    command.add_option("--platform", o.platform, "android, ios, osx, windows or linux (as salvo-pack's --platform)")
        ->check(CLI::IsMember(PlatformChoices()));
    command.add_option("--network", o.network, "wifi, carrier or none")
        ->check(CLI::IsMember({"wifi", "carrier", "none"}));
    command.add_option("--device", options.device, "Run with the screen of a phone: its resolution and notch")
        ->check(CLI::IsMember(engine::DeviceScreens::Names()));
    auto* frames = command.add_option("--frames", options.frames, "Stop after N frames")->check(util::AboveZero());
    auto* seconds = command.add_option("--seconds", options.seconds, "Stop after S seconds")->check(util::AboveZero());
    // A run has one limit at most: both options together are a parse error, and neither means that
    // these options set no end.
    frames->excludes(seconds);
    command.add_option("--fixed-dt", options.fixedDt, "Fixed frame steps of S seconds, as fast as possible")
        ->check(util::AboveZero());
    command.add_option("--gateway", options.gateway,
                       "Version gateway: https://HOST:PORT, or a full version request URL");
    command.add_option("--ca-file", options.caFile, "Extra trusted certificate authorities (PEM)");
    command.add_option("--audio-out", options.audioOut, "Mix every sound of the run into this WAV file (game time)");
    command
        .add_option("--touches", options.touches,
                    "Play a JSON list of timed touches: [{\"time\": 0.5, \"finger\": 0, \"phase\": \"down\", "
                    "\"x\": 100, \"y\": 200}, ...] (phases down, move, up, cancel)")
        ->check(CLI::ExistingFile);
    command.add_flag("--keep-going", options.keepGoing,
                     "Exit 0 after script errors, and keep running after the entry script failed (by default a "
                     "failed entry script ends the run, and a script error fails a run with --frames or --seconds)");
    command.add_flag("--frame-stats", options.frameStats,
                     "At exit, print frame times (median, 99th percentile, maximum, frames over the budget) of the "
                     "whole run and of the resource update");
    AddRenderOptions(command, options.render);
}

void AddRunCommand(CLI::App& app, int& exitCode) {
    // This function returns long before the parse, so the options live on the heap. The callback's
    // copy of the pointer keeps them alive as long as the command, and with them the fields the
    // parser writes into.
    auto options = std::make_shared<RunOptions>();
    CLI::App* run = app.add_subcommand("run", "Boot an app package and run its frames");
    run->add_option("--package", options->player.packageDir, "The app package folder (docs/package.md)")->required();
    AddRunOptions(*run, *options);
    // Resolved is called inside the callback, when the names have been parsed and checked. Calling
    // it while the options are declared would see only the defaults. exitCode is held by reference
    // and must outlive the parse.
    run->callback([options, &exitCode] { exitCode = Player::Run(options->Resolved()); });
}
