#pragma once
// The Lua API written down from the registrations themselves (lua::Class, lua::Enum),
// so the documents cannot drift from what scripts really find:
//   - annotation files for the Lua language server, one per global table;
//   - a Markdown reference page;
//   - a luacheck configuration declaring every global and its fields.
#include <map>
#include <string>

namespace lua {

// File name ("XManifest.lua") -> content, for every global table registered.
std::map<std::string, std::string> LuaAnnotationFiles();
std::string MarkdownReference();
// A luacheck configuration: `stds.salvo` with every framework global and its fields,
// and `std = "lua54+salvo"`, so a misspelt framework name is reported.
std::string LuacheckGlobals();

// Writers for the command line: false (one error line) when a file cannot be written.
bool WriteLuaAnnotations(const std::string& folder);
bool WriteMarkdownReference(const std::string& file);
bool WriteLuacheckGlobals(const std::string& file);

}  // namespace lua
