#pragma once
// Unpacking a compressed (Zip) entry of the resource update: the archive
// carries one file, written to the target on a worker thread so the boot
// screen keeps drawing while the transfers go on (one entry can be hundreds of MiB).
#include <cstdint>
#include <string>

#include "engine/task.h"

enum class UnpackResult { Good, Bad, DiskFull };

// Every file entry of the archive goes to the same target (with several, the
// last one remains). An entry producing more than `bound` bytes, declared or
// actual, is an unpack error. Each failure is one error line.
engine::Task<UnpackResult> UnpackEntry(std::string archivePath, std::string target, uint64_t bound);
