#pragma once
// `salvo api`: writes the Lua API from the bindings' registrations (src/lua/lua_api_writer.h).
#include <CLI/CLI.hpp>

// Adds the subcommand; when it is chosen, its exit code lands in `exitCode`.
void AddApiCommand(CLI::App& app, int& exitCode);
