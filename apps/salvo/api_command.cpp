/*
 * Registers a subcommand whose options name output paths; its callback, run after parsing, writes
 * the requested outputs and joins their results into one exit code.
 */
#include "api_command.h"

#include <memory>
#include <string>

#include "lua/lua_api_writer.h"

namespace {

struct ApiOptions {
    std::string annotations;
    std::string markdown;
    std::string luacheck;
};

}  // namespace

void AddApiCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback, because parsing fills the fields after this function has returned
    // and a local would be gone.
    auto options = std::make_shared<ApiOptions>();
    auto* cmd = app.add_subcommand("api", "Write the Lua API of the framework from its bindings");
    cmd->add_option("--lua-annotations", options->annotations, "folder for the Lua language server's annotation files");
    cmd->add_option("--markdown", options->markdown, "file for the Markdown reference page");
    cmd->add_option("--luacheck", options->luacheck, "file for the luacheck configuration with the framework globals");
    cmd->callback([options, &exitCode] {
        if (options->annotations.empty() && options->markdown.empty() && options->luacheck.empty())
            throw CLI::ValidationError("api", "give at least one of --lua-annotations, --markdown, --luacheck");
        bool ok = true;
        // The writer stands left of &&, so it runs even after an earlier failure, while ok stays
        // false once one has failed.
        if (!options->annotations.empty()) ok = lua::WriteLuaAnnotations(options->annotations) && ok;
        if (!options->markdown.empty()) ok = lua::WriteMarkdownReference(options->markdown) && ok;
        if (!options->luacheck.empty()) ok = lua::WriteLuacheckGlobals(options->luacheck) && ok;
        exitCode = ok ? 0 : 1;
    });
}
