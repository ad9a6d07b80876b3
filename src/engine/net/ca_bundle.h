#pragma once
// Trusted certificate authorities: the system's bundle plus an optional extra
// PEM file, as one in-memory bundle (curl takes a single bundle per transfer).
#include <filesystem>
#include <memory>
#include <string>

namespace engine::net {

// The system bundle followed by the extra file; null when the extra file
// cannot be read.
std::shared_ptr<const std::string> BuildCaBundle(const std::filesystem::path& extraFile);

}  // namespace engine::net
