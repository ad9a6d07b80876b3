#pragma once
// When the resource update tries a failed entry again. An entry's first
// failure always earns a retry; a repeated failure earns one only while no
// entry has failed `limit` times. With the limit MAX_RETRY_ENTRY_COUNT (2) an
// entry is tried at most three times, and once any entry has failed twice the
// next repeated failure of any entry abandons the run.
#include <cstdint>
#include <map>

#include "manifest/xmanifest.h"
#include "update/updater.h"

class EntryRetries final {
public:
    explicit EntryRetries(int32_t limit = Updater::MAX_RETRY_ENTRY_COUNT) : _limit(limit) {}

    // Counts a failure of the entry: true when it is to be tried again, false
    // when the run is abandoned.
    bool Failed(const XManifest::Entry* entry);

private:
    int32_t _limit;
    std::map<const XManifest::Entry*, int32_t> _failures;
};
