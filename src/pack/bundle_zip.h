#pragma once
// Writes a bundle: a ZIP archive of assets under their project paths, entries
// in the order given, every one stamped 1980-01-01 00:00:00, so the same
// assets always give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace pack {

struct BundleEntry {
    std::string name;            // path inside the archive
    std::vector<uint8_t> bytes;
};

// Deflated, or stored when `store` is set.
util::Result<std::vector<uint8_t>> ZipBundle(const std::vector<BundleEntry>& entries, bool store);

}  // namespace pack
