#pragma once
// Work that runs in wall time beside the frames, such as file work on a worker
// thread that a frame task waits for. While any is in flight, fixed steps pace
// themselves to the wall clock (Engine::RunFixed), as they do for network
// transfers, so game-time limits do not run out before the work could end.
#include <atomic>
#include <cstdint>

namespace engine {

class BackgroundWork final {
public:
    BackgroundWork() { inFlight_.fetch_add(1); }
    ~BackgroundWork() { inFlight_.fetch_sub(1); }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    static int32_t InFlight() { return inFlight_.load(); }

private:
    static inline std::atomic<int32_t> inFlight_{0};
};

}  // namespace engine
