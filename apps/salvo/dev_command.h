#pragma once
// `salvo dev PROJECT_DIR`: runs a project folder as its package and reloads what
// changes while it runs (src/dev/dev_session.h).
#include <CLI/CLI.hpp>

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddDevCommand(CLI::App& app, int& exitCode);
