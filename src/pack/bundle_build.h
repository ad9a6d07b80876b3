#pragma once
// The archive of one planned bundle: its assets read from the project under
// their project paths, zipped as the project's settings say. The full build and
// `salvo dev`'s rebuild of one bundle share it, so both give the same bytes.
#include <cstdint>
#include <vector>

#include "pack/content_plan.h"
#include "pack/pack_project.h"
#include "util/result.h"

namespace pack {

// A failure naming the asset or the bundle when one cannot be read or zipped.
util::Result<std::vector<uint8_t>> BuildBundleArchive(const PackProject& project, const PlannedBundle& bundle);

}  // namespace pack
