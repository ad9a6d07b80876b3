#pragma once
// Crash-safe file replacement: the new content goes to a temporary file in the
// same folder, is flushed to the device, then renamed over the target. A reader
// (or the next boot after a crash) sees either the old file or the new one,
// never a torn mix.
#include <string>
#include <string_view>

#include "util/result.h"

class AtomicFile final {
public:
    // Replaces path with content. On failure the old file is untouched, the
    // temporary is removed and the failure says why. It does not log: the
    // caller writes the one log line with its own context.
    static util::Status Write(const std::string& path, std::string_view content);

    // Removes the temporaries of path that a killed process left behind (those
    // of running processes stay). Returns how many were removed.
    static int RemoveLeftovers(const std::string& path);
};
