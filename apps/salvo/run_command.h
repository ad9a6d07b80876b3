#pragma once
// `salvo run`: boots an app package (src/boot/player.h).
#include <CLI/CLI.hpp>

#include "engine/render/render_options.h"

// --snapshot, --snapshot-every, --snapshot-frames, --window, --window-scale and
// --gizmos on a command that runs a package.
void AddRenderOptions(CLI::App& command, engine::render::RenderOptions& render);

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddRunCommand(CLI::App& app, int& exitCode);
