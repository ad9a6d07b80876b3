/*
 * Counts failures per entry pointer to decide on retries.
 */
#include "update/entry_retries.h"

#include <algorithm>

bool EntryRetries::Failed(const XManifest::Entry* entry) {
    auto it = _failures.find(entry);
    if (it == _failures.end()) {
        _failures[entry] = 1;
        return true;
    }
    // Checked before counting: with limit 2, counts of 1 and 1 still pass.
    if (std::any_of(_failures.begin(), _failures.end(), [this](const auto& f) { return f.second >= _limit; }))
        return false;
    ++it->second;
    return true;
}
