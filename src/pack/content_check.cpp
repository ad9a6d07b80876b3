/*
 * Checks a project's sources without running or writing anything. A Checker lists the source
 * folders, remembers which asset names exist, then sends each file by its ending to the Lua
 * parser, the settings check or the description check. Their findings all go through Add, which
 * counts them and formats the lines. Listing ends before checking starts, because a description
 * may refer to an asset that is listed later. A Checker is good for one Run, since its result is
 * moved out.
 */
#include "pack/content_check.h"

#include <lua.hpp>

#include <memory>
#include <set>
#include <string_view>

#include "core/app_settings.h"
#include "core/defines.h"
#include "engine/description_check.h"
#include "pack/source_tree.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Lua's own parser, nothing run: "path:line: message near ...".
class LuaCompiler {
public:
    // One bare state serves all the Lua files: parsing needs none of Lua's libraries, and Compile
    // empties the stack after each use.
    LuaCompiler() : state_(luaL_newstate(), lua_close) {}
    // The error without the chunk name, or empty when the text compiles.
    std::string Compile(std::string_view text, const std::string& projectPath, size_t& line) {
        lua_State* L = state_.get();
        // Lua reads a chunk name that starts with @ as a file name and puts that path in front of
        // its messages, which the parsing below relies on.
        const std::string chunk = "@" + projectPath;
        const int status = luaL_loadbufferx(L, text.data(), text.size(), chunk.c_str(), nullptr);
        std::string error;
        if (status != LUA_OK) {
            const char* message = lua_tostring(L, -1);
            error = message ? message : "cannot be compiled";
            // "path:line: message" -> line and message.
            const std::string prefix = projectPath + ":";
            // For "a.lua:12: unexpected symbol" the prefix is "a.lua:", the digits build 1 and
            // then 12, and cutting through the next colon and the space leaves "unexpected
            // symbol". When the prefix does not match, the message stays whole and the caller's
            // line is untouched.
            if (error.rfind(prefix, 0) == 0) {
                size_t end = prefix.size();
                line = 0;
                while (end < error.size() && error[end] >= '0' && error[end] <= '9')
                    line = line * 10 + static_cast<size_t>(error[end++] - '0');
                if (end < error.size() && error[end] == ':') error.erase(0, end + 1);
                if (!error.empty() && error.front() == ' ') error.erase(0, 1);
            }
        }
        // The message belongs to Lua's stack, so it has to be copied into error before the stack
        // is cleared.
        lua_settop(L, 0);
        return error;
    }

private:
    std::unique_ptr<lua_State, void (*)(lua_State*)> state_;
};

class Checker {
public:
    Checker(const fs::path& root, bool strict) : root_(root), strict_(strict) {}

    ContentCheck Run() {
        const std::vector<std::string> folders = {Defines::LuaSourcePath, Defines::AssetBundleSceneSourcePath,
                                                  Defines::ExternResourcePath, Defines::AssetBundleSourcePath};
        std::vector<SourceFile> files;
        for (const std::string& folder : folders) {
            std::error_code ec;
            // An absent folder is no finding here; the plan decides which folders are required.
            if (!fs::is_directory(root_ / folder, ec)) continue;
            auto listed = ListSourceFiles(root_ / folder, folder);
            if (!listed) continue;  // the plan names the bad entry
            for (auto& f : *listed) {
                // From here on relative holds the whole project path, which Know cuts back and the
                // messages show.
                f.relative = folder + "/" + f.relative;
                Know(folder, f.relative);
                files.push_back(std::move(f));
            }
        }
        for (const SourceFile& f : files) CheckFile(f.absolute, f.relative);
        if (std::error_code ec; fs::exists(root_ / AppSettings::kFileName, ec))
            CheckFile(root_ / AppSettings::kFileName, AppSettings::kFileName);
        return std::move(result_);
    }

private:
    // Asset paths are relative to the resources or bundled-resources folder.
    void Know(const std::string& folder, const std::string& projectPath) {
        if (folder != Defines::ExternResourcePath && folder != Defines::AssetBundleSourcePath) return;
        const std::string path = projectPath.substr(folder.size() + 1);
        assets_.insert(path);
        // An asset is known with and without its extension: "ui/bg.png" also adds "ui/bg". The dot
        // must come after the last slash, so "v1.2/readme" is added once.
        const size_t slash = path.rfind('/');
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            assets_.insert(path.substr(0, dot));
    }

    void CheckFile(const fs::path& file, const std::string& projectPath) {
        enum class Kind { Lua, Description, Settings, None };
        Kind kind = Kind::None;
        // Scene files keep this default; the other description kinds replace it below.
        engine::DescriptionKind description = engine::DescriptionKind::Scene;
        if (projectPath == AppSettings::kFileName) kind = Kind::Settings;
        else if (EndsWith(projectPath, ".lua"))
            kind = Kind::Lua;
        else if (EndsWith(projectPath, ".scene.json"))
            kind = Kind::Description;
        else if (EndsWith(projectPath, ".prefab"))
            kind = Kind::Description, description = engine::DescriptionKind::Prefab;
        else if (EndsWith(projectPath, ".asset"))
            kind = Kind::Description, description = engine::DescriptionKind::DataAsset;
        else if (EndsWith(projectPath, ".spriteatlas"))
            kind = Kind::Description, description = engine::DescriptionKind::SpriteAtlas;
        if (kind == Kind::None) return;
        // Counted before reading, so an unreadable file is included while files of no checked kind
        // are not.
        ++result_.files;
        auto bytes = ReadSourceFile(file, projectPath);
        if (!bytes) return Add(projectPath, {0, 0, "cannot be read", false});
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        switch (kind) {
            case Kind::Lua: {
                size_t line = 0;
                if (auto error = lua_.Compile(text, projectPath, line); !error.empty())
                    Add(projectPath, {line, 0, error, false});
                break;
            }
            case Kind::Settings:
                for (auto& f : AppSettings::Check(text)) Add(projectPath, f);
                break;
            case Kind::Description: {
                auto exists = [this](const std::string& path) { return assets_.count(path) != 0; };
                for (auto& f : engine::CheckDescription(description, text, exists)) Add(projectPath, f);
                break;
            }
            case Kind::None: break;
        }
    }

    // Under strict, a warning adds one to both counters and its line reads "error: "; otherwise it
    // adds to warnings alone.
    void Add(const std::string& projectPath, engine::json::Finding f) {
        const bool error = !f.warning || strict_;
        ++(f.warning ? result_.warnings : result_.errors);
        if (f.warning && strict_) ++result_.errors;
        f.message = (error ? "error: " : "warning: ") + f.message;
        result_.lines.push_back(f.Format(projectPath));
    }

    fs::path root_;
    bool strict_;
    LuaCompiler lua_;
    std::set<std::string, std::less<>> assets_;
    ContentCheck result_;
};

}  // namespace

ContentCheck ContentCheck::Run(const fs::path& root, bool strict) { return Checker(root, strict).Run(); }

}  // namespace pack
