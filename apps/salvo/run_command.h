#pragma once
// `salvo run`: boots an app package (src/boot/player.h).
#include <string>

#include <CLI/CLI.hpp>

#include "boot/player.h"
#include "engine/render/render_options.h"

// What `salvo run` takes, shared with the commands that run a game too.
struct RunOptions {
    Player::Options player;
    std::string platform = "android";
    std::string network = "wifi";

    // The player's options with the platform and network names resolved.
    Player::Options Resolved() const;
};

// Adds salvo run's options to `command`, all but --package; --data is required
// unless `dataRequired` is false. The render options come with them.
void AddRunOptions(CLI::App& command, RunOptions& options, bool dataRequired = true);

// --snapshot, --snapshot-every, --snapshot-frames, --window, --window-scale and
// --gizmos on a command that runs a package.
void AddRenderOptions(CLI::App& command, engine::render::RenderOptions& render);

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddRunCommand(CLI::App& app, int& exitCode);
