#pragma once
// The process's mutable state, one object per subsystem, owned by one root.
//
// A subsystem keeps what it remembers between calls in a state struct of its
// own and reaches it with Services::Current().Get<ItsState>(). A state is built
// on first use; the root destroys its states in the reverse order they were
// built, so a state built on top of another goes first. A state that holds
// what everything else serves (the scenes, whose objects reach every other
// state while they unload) declares `static constexpr bool kGoesFirst = true`
// and goes before all the others. A program's main builds
// one root; a restart of the game and a test's set-up build a fresh one, which
// starts every subsystem from nothing without a list of resets to keep.
//
// Main thread only, with one exception: another thread may reach a state the
// main thread built before it started (the slots do not move). Worker threads
// otherwise keep pointers to what they need, handed to them by the state that
// owns them.
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace util {

class Services {
public:
    // Builds an empty root and puts it in force until it is destroyed (the one
    // in force before is back then).
    Services();
    // Builds an empty root that is not put in force: a part of the process
    // that starts over on its own keeps its states in it and reaches them
    // through whoever holds it.
    struct Held {};
    explicit Services(Held);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The root in force: the newest one alive, or a process-wide one built on
    // first use for code that runs before main builds its own.
    static Services& Current() {
        if (Services* root = inForce_.load(std::memory_order_acquire)) return *root;
        return Fallback();
    }

    // The state S of this root, built on first use. S needs a default constructor.
    template <class S>
    S& Get() {
        const std::size_t slot = SlotOf<S>();
        if (slots_[slot]) return *static_cast<S*>(slots_[slot]);
        return *static_cast<S*>(Build(
            slot, [] { return static_cast<void*>(new S()); }, [](void* p) { delete static_cast<S*>(p); },
            GoesFirst<S>()));
    }

    // Destroys the state S if it was built; the next Get builds it afresh. For a
    // subsystem that starts over on its own while the rest of the run goes on.
    template <class S>
    void Reset() {
        Drop(SlotOf<S>());
    }

    // The state S if it was built, else null; builds nothing.
    template <class S>
    S* Find() const {
        const std::size_t slot = SlotOf<S>();
        return static_cast<S*>(slots_[slot]);
    }

    // Destroys every state, newest first; the root stays in force and builds
    // states afresh on their next use. A state a destructor builds or reaches
    // again while this runs is destroyed too before Clear returns.
    void Clear();

    // How many states are built (tests of the root).
    std::size_t size() const { return built_.size(); }

private:
    using Make = void* (*)();
    using Destroy = void (*)(void*);
    struct Built {
        std::size_t slot;
        Destroy destroy;
        bool goesFirst;
    };

    template <class S>
    static constexpr bool GoesFirst() {
        if constexpr (requires { S::kGoesFirst; }) return S::kGoesFirst;
        return false;
    }

    template <class S>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    static std::size_t NextSlot();
    static Services& Fallback();
    // Atomic for the worker threads that ask which root is in force (they read,
    // only main builds and destroys roots).
    static inline std::atomic<Services*> inForce_{nullptr};
    void* Build(std::size_t slot, Make make, Destroy destroy, bool goesFirst);
    void Drop(std::size_t slot);
    void DestroyAt(std::size_t index);

    static constexpr std::size_t kSlots = 256;  // kinds of state in the process
    std::array<void*, kSlots> slots_{};         // by slot: the state, or null
    std::vector<Built> built_;                  // in the order they were built
    Services* previous_ = nullptr;
};

}  // namespace util
