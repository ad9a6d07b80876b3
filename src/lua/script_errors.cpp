#include "lua/script_errors.h"

#include <atomic>

namespace lua {

namespace {
// A counter of the process, not of a run: readers compare two readings.
std::atomic<std::uint64_t>& Count() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}
}  // namespace

std::uint64_t ScriptErrorCount() { return Count().load(std::memory_order_relaxed); }

void CountScriptError() { Count().fetch_add(1, std::memory_order_relaxed); }

}  // namespace lua
