#include "util/services.h"

#include <algorithm>
#include <cstdlib>

namespace util {

Services::Services() : previous_(inForce_.load()) { inForce_ = this; }

Services::Services(Held) {}

Services::~Services() {
    Clear();
    if (inForce_ == this) inForce_ = previous_;
}

Services& Services::Fallback() {
    // Code that runs before any main built a root (or a program with none)
    // still finds one. It is never destroyed: objects may still reach their
    // states while the process's statics are torn down.
    static Services* fallback = [] {
        auto* root = new Services;
        inForce_ = nullptr;  // stays the fallback: a root built later is in force over it
        return root;
    }();
    return *fallback;
}

std::size_t Services::NextSlot() {
    static std::atomic<std::size_t> next{0};
    const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kSlots) std::abort();  // more kinds of state than kSlots: raise it
    return slot;
}

void* Services::Build(std::size_t slot, Make make, Destroy destroy, bool goesFirst) {
    // Built before it is stored: a constructor that reaches states beneath it
    // builds those first, so they are destroyed after it.
    void* object = make();
    slots_[slot] = object;
    built_.push_back({slot, destroy, goesFirst});
    return object;
}

void Services::DestroyAt(std::size_t index) {
    const Built entry = built_[index];
    built_.erase(built_.begin() + static_cast<std::ptrdiff_t>(index));
    // The slot stays filled while its destructor runs: a state that reaches
    // itself (or is reached by what it destroys) finds the one going away.
    entry.destroy(slots_[entry.slot]);
    slots_[entry.slot] = nullptr;
}

void Services::Drop(std::size_t slot) {
    const auto it = std::find_if(built_.begin(), built_.end(), [slot](const Built& b) { return b.slot == slot; });
    if (it != built_.end()) DestroyAt(static_cast<std::size_t>(it - built_.begin()));
}

void Services::Clear() {
    while (!built_.empty()) {
        // The newest of those that go first, else the newest.
        std::size_t index = built_.size() - 1;
        for (std::size_t i = built_.size(); i-- > 0;)
            if (built_[i].goesFirst) {
                index = i;
                break;
            }
        DestroyAt(index);
    }
}

}  // namespace util
