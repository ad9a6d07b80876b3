/*
 * Collects new output in a temporary folder and swaps it into the output folder at the end. Create
 * makes the folder, Write fills it, and Commit renames the finished trees into place. The staging
 * path doubles as the mark of ownership: while it is set the destructor deletes the folder, so an
 * output dropped without a commit cleans up after itself.
 */
#include "pack/staged_output.h"

#include <unistd.h>

#include <fstream>

namespace pack {

namespace fs = std::filesystem;

util::Result<StagedOutput> StagedOutput::Create(const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out))
        return util::Failure{out.generic_string() + ": cannot create the output folder" +
                             (ec ? ": " + ec.message() : "")};
    // The staging folder lies inside out so that Commit's renames normally stay on one file
    // system; a rename across file systems fails.
    std::string templ = (out / ".tmp-XXXXXX").string();
    if (!::mkdtemp(templ.data())) return util::Failure{out.generic_string() + ": cannot create a staging folder"};
    return StagedOutput(out, fs::path(templ));
}

StagedOutput::StagedOutput(StagedOutput&& other) noexcept
    : out_(std::move(other.out_)), staging_(std::move(other.staging_)) {
    // A moved-from path has no guaranteed value; left set, it would let this destructor delete the
    // new owner's folder.
    other.staging_.clear();
}

StagedOutput::~StagedOutput() {
    if (staging_.empty()) return;
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

util::Status StagedOutput::Write(const std::string& relative, std::span<const uint8_t> bytes) {
    const fs::path target = staging_ / relative;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is therefore
    // tested afterwards.
    file.close();
    if (ec || !file) return util::Failure{"cannot write " + relative + " in " + out_.generic_string()};
    return {};
}

util::Status StagedOutput::Write(const std::string& relative, std::string_view text) {
    return Write(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

util::Status StagedOutput::Commit(const std::vector<std::string>& trees) {
    // Each step is a rename; a failed step undoes the earlier ones, so OUT ends
    // with all new trees or all old ones.
    struct Move {
        fs::path from, to;
    };
    std::vector<Move> done;
    auto move = [&](const fs::path& from, const fs::path& to) -> util::Status {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return util::Failure{to.generic_string() + ": cannot move the new tree into place: " + ec.message()};
        done.push_back({from, to});
        return {};
    };
    for (const std::string& tree : trees) {
        const fs::path target = out_ / tree;
        std::error_code absent;
        const bool replacing = fs::exists(fs::symlink_status(target, absent));
        // The old tree goes into the staging folder and is removed with it.
        util::Status moved = replacing ? move(target, staging_ / (".old-" + tree)) : util::Status();
        if (moved) moved = move(staging_ / tree, target);
        if (!moved) {
            // Reverse order matters: the new "package" must go back to staging before the old one
            // can return from ".old-package". staging_ stays set, so the destructor then removes
            // the new trees.
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                std::error_code ignored;
                fs::rename(it->to, it->from, ignored);
            }
            return moved;
        }
    }
    std::error_code ec;
    fs::remove_all(staging_, ec);
    staging_.clear();
    return {};
}

}  // namespace pack
