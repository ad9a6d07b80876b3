/*
 * Writes the starter files into a folder that is missing or empty, and refuses any other target
 * before touching it. The folder's name becomes the project name that the file texts are made
 * with. The parser callback runs the write and stores 0 or 1 as the exit code.
 */
#include "new_command.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "starter_project.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "salvo new: %s\n", message.c_str());
    return 1;
}

// The folder's own name when it reads well in a log tag, else "game".
std::string ProjectName(const fs::path& dir) {
    // "demos/my-game" gives "my-game", while "my game" falls back to "game" for its space. "." and
    // a path with a trailing slash normalize to an empty file name and also give "game".
    const std::string name = fs::absolute(dir).lexically_normal().filename().string();
    if (name.empty()) return "game";
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return "game";
    return name;
}

int WriteProject(const std::string& folder) {
    const fs::path dir(folder);
    std::error_code ec;
    if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)))
        return Fail("'" + folder + "' already exists and is not an empty folder; nothing was written");
    const auto files = StarterProject(ProjectName(dir));
    for (const StarterFile& file : files) {
        const fs::path path = dir / file.path;
        // The error is not read here: when the folder cannot be made, the open below fails and the
        // flush check reports it.
        fs::create_directories(path.parent_path(), ec);
        // Binary mode keeps the WAV bytes unchanged on platforms that translate line ends.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file.bytes;
        // Flushing before the test brings out write errors, such as a full disk, that would
        // otherwise surface unseen in the destructor.
        if (!out.flush()) return Fail("cannot write '" + path.string() + "'");
    }
    std::printf("salvo new: wrote a starting project of %zu files into %s\n", files.size(), folder.c_str());
    std::printf("salvo new: next: salvo-pack --project %s --out build (docs/getting-started.md)\n", folder.c_str());
    return 0;
}

}  // namespace

void AddNewCommand(CLI::App& app, int& exitCode) {
    auto folder = std::make_shared<std::string>();
    auto* cmd = app.add_subcommand("new", "Write a starting project into DIR (new or empty): docs/getting-started.md");
    cmd->add_option("DIR", *folder, "the project folder")->required();
    cmd->callback([folder, &exitCode] { exitCode = WriteProject(*folder); });
}
