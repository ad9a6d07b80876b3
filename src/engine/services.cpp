#include "engine/services.h"

namespace engine {
namespace {

Services* inForce = nullptr;

}  // namespace

Services::Services() : previous_(inForce) { inForce = this; }

Services::~Services() {
    Clear();
    if (inForce == this) inForce = previous_;
}

Services& Services::Current() {
    if (inForce) return *inForce;
    // Code that runs before any main built a root (or a program with none)
    // still finds one; it goes at the end of the process, as statics do.
    static Services fallback;
    return fallback;
}

std::size_t Services::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void* Services::Build(std::size_t slot, Make make, Destroy destroy) {
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    // Built before it is stored: a constructor that reaches states beneath it
    // builds those first, so they are destroyed after it.
    void* object = make();
    slots_[slot] = object;
    built_.push_back({slot, destroy});
    return object;
}

void Services::Clear() {
    while (!built_.empty()) {
        const Built last = built_.back();
        built_.pop_back();
        // The slot stays filled while its destructor runs: a state that reaches
        // itself (or is reached by what it destroys) finds the one going away.
        last.destroy(slots_[last.slot]);
        slots_[last.slot] = nullptr;
    }
}

}  // namespace engine
