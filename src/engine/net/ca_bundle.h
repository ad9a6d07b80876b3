#pragma once
// Trusted certificate authorities: the system's bundle plus an optional extra
// PEM file, joined into one bundle (curl takes a single bundle per transfer).
// The bundle is an anonymous in-memory file named by a path rather than a
// memory blob: curl then keeps the parsed store between connections and
// compares bundles by name, not by content, whenever it considers reusing one.
#include <filesystem>
#include <memory>
#include <string>

namespace engine::net {

class CaBundle final {
public:
    // The system bundle followed by the extra file; null when the extra file
    // cannot be read or the bundle cannot be made.
    static std::shared_ptr<const CaBundle> Build(const std::filesystem::path& extraFile);

    CaBundle(const CaBundle&) = delete;
    CaBundle& operator=(const CaBundle&) = delete;

    const std::string& path() const { return path_; }

private:
    explicit CaBundle(std::string path) : path_(std::move(path)) {}
    std::string path_;  // "/proc/self/fd/N"
};

}  // namespace engine::net
