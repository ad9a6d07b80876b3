#pragma once
// `salvo new DIR`: writes a starting project (starter_project.h) into a new or empty folder.
#include <CLI/CLI.hpp>

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddNewCommand(CLI::App& app, int& exitCode);
