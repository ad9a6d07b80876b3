#pragma once
// Writes a bundle: a ZIP archive of assets under their project paths, entries
// in the order given, every one stamped 1980-01-01 00:00:00, so the same
// assets always give the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pack {

struct BundleEntry {
    std::string name;            // path inside the archive
    std::vector<uint8_t> bytes;
};

// Deflated, or stored when `store` is set. Nothing, and the reason in `error`, on failure.
std::optional<std::vector<uint8_t>> ZipBundle(const std::vector<BundleEntry>& entries, bool store,
                                              std::string& error);

}  // namespace pack
