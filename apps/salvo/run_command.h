#pragma once
// `salvo run`: boots an app package (src/boot/player.h).
#include <CLI/CLI.hpp>

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddRunCommand(CLI::App& app, int& exitCode);
