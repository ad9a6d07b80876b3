#pragma once
// `salvo run`: boots an app package (src/boot/player.h).
#include <string>

#include <CLI/CLI.hpp>

#include "boot/player.h"

// What `salvo run` takes, shared with the commands that run a game too.
struct RunOptions {
    Player::Options player;
    std::string platform = "android";
    std::string network = "wifi";

    // The player's options with the platform and network names resolved.
    Player::Options Resolved() const;
};

// Adds salvo run's options to `command`, all but --package; --data is required
// unless `dataRequired` is false.
void AddRunOptions(CLI::App& command, RunOptions& options, bool dataRequired = true);

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddRunCommand(CLI::App& app, int& exitCode);
