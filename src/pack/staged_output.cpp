#include "pack/staged_output.h"

#include <unistd.h>

#include <fstream>

namespace pack {

namespace fs = std::filesystem;

std::optional<StagedOutput> StagedOutput::Create(const fs::path& out, std::string& error) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        error = out.generic_string() + ": cannot create the output folder" + (ec ? ": " + ec.message() : "");
        return std::nullopt;
    }
    std::string templ = (out / ".tmp-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        error = out.generic_string() + ": cannot create a staging folder";
        return std::nullopt;
    }
    return StagedOutput(out, fs::path(templ));
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : out_(std::move(other.out_)), staging_(std::move(other.staging_)) {
    other.staging_.clear();
}

StagedOutput::~StagedOutput() {
    if (staging_.empty()) return;
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

bool StagedOutput::Write(const std::string& relative, std::span<const uint8_t> bytes, std::string& error) {
    const fs::path target = staging_ / relative;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (ec || !file) {
        error = "cannot write " + relative + " in " + out_.generic_string();
        return false;
    }
    return true;
}

bool StagedOutput::Write(const std::string& relative, std::string_view text, std::string& error) {
    return Write(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

bool StagedOutput::Commit(const std::vector<std::string>& trees, std::string& error) {
    // Each step is a rename; a failed step undoes the earlier ones, so OUT ends
    // with all new trees or all old ones.
    struct Move {
        fs::path from, to;
    };
    std::vector<Move> done;
    auto move = [&](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            error = to.generic_string() + ": cannot move the new tree into place: " + ec.message();
            return false;
        }
        done.push_back({from, to});
        return true;
    };
    for (const std::string& tree : trees) {
        const fs::path target = out_ / tree;
        std::error_code absent;
        const bool replacing = fs::exists(fs::symlink_status(target, absent));
        // The old tree goes into the staging folder and is removed with it.
        if ((replacing && !move(target, staging_ / (".old-" + tree))) || !move(staging_ / tree, target)) {
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                std::error_code ignored;
                fs::rename(it->to, it->from, ignored);
            }
            return false;
        }
    }
    std::error_code ec;
    fs::remove_all(staging_, ec);
    staging_.clear();
    return true;
}

}  // namespace pack
