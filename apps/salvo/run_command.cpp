#include "run_command.h"

#include <memory>

#include "boot/player.h"
#include "engine/device_screens.h"
#include "util/command_line.h"

void AddRunCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Player::Options>();
    auto platform = std::make_shared<std::string>("android");
    auto network = std::make_shared<std::string>("wifi");

    CLI::App* run = app.add_subcommand("run", "Boot an app package and run its frames");
    run->add_option("--package", options->packageDir, "The app package folder (docs/package.md)")->required();
    run->add_option("--data", options->dataDir, "The writable data folder (created when missing)")->required();
    run->add_option("--settings", options->settingsFile, "Settings file instead of <package>/settings.json");
    run->add_option("--set", options->overrides, "Override one setting: key=value (repeatable)");
    run->add_option("--platform", *platform, "android, ios, osx, windows or linux (as salvo-pack's --platform)")
        ->check(CLI::IsMember({"android", "ios", "osx", "windows", "linux"}));
    run->add_option("--network", *network, "wifi, carrier or none")->check(CLI::IsMember({"wifi", "carrier", "none"}));
    run->add_option("--device", options->device, "Run with the screen of a phone: its resolution and notch")
        ->check(CLI::IsMember(engine::DeviceScreens::Names()));
    auto* frames = run->add_option("--frames", options->frames, "Stop after N frames")->check(util::AboveZero());
    auto* seconds = run->add_option("--seconds", options->seconds, "Stop after S seconds")->check(util::AboveZero());
    frames->excludes(seconds);
    run->add_option("--fixed-dt", options->fixedDt, "Fixed frame steps of S seconds, as fast as possible")
        ->check(util::AboveZero());
    run->add_option("--gateway", options->gateway, "Version gateway: https://HOST:PORT, or a full version request URL");
    run->add_option("--ca-file", options->caFile, "Extra trusted certificate authorities (PEM)");
    run->add_option("--audio-out", options->audioOut, "Mix every sound of the run into this WAV file (game time)");
    run->add_option("--touches", options->touches,
                    "Play a JSON list of timed touches: [{\"time\": 0.5, \"finger\": 0, \"phase\": \"down\", "
                    "\"x\": 100, \"y\": 200}, ...] (phases down, move, up, cancel)")
        ->check(CLI::ExistingFile);
    run->add_flag("--keep-going", options->keepGoing,
                  "Exit 0 after script errors, and keep running after the entry script failed (by default a "
                  "failed entry script ends the run, and a script error fails a run with --frames or --seconds)");
    run->add_flag("--frame-stats", options->frameStats,
                  "At exit, print frame times (median, 99th percentile, maximum, frames over the budget) of the "
                  "whole run and of the resource update");

    run->callback([options, platform, network, &exitCode] {
        options->platform = *Player::ParsePlatform(*platform);
        options->network = *Player::ParseNetwork(*network);
        exitCode = Player::Run(*options);
    });
}
