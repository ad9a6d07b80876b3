#pragma once
// The output folder of one build. Everything is written below OUT/.tmp-XXXXXX
// first; Commit moves the finished trees into place, so OUT never holds a
// half-built package or release under its final name. A staging folder that
// was not committed is removed with everything in it.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace pack {

class StagedOutput {
public:
    // A failure when OUT cannot be created or written.
    static util::Result<StagedOutput> Create(const std::filesystem::path& out);
    StagedOutput(StagedOutput&& other) noexcept;
    StagedOutput& operator=(StagedOutput&&) = delete;
    ~StagedOutput();

    // Writes `relative` (e.g. "package/Resources/manifest") below the staging folder.
    util::Status Write(const std::string& relative, std::span<const uint8_t> bytes);
    util::Status Write(const std::string& relative, std::string_view text);

    // Replaces OUT/<tree> by the staged tree for each of `trees`, then removes the staging folder.
    util::Status Commit(const std::vector<std::string>& trees);

    const std::filesystem::path& staging() const { return staging_; }

private:
    StagedOutput(std::filesystem::path out, std::filesystem::path staging)
        : out_(std::move(out)), staging_(std::move(staging)) {}
    std::filesystem::path out_;
    std::filesystem::path staging_;  // empty once committed or moved from
};

}  // namespace pack
