#pragma once
// What a run is asked to draw: pictures of chosen frames, a live window, or
// both. Nothing set: the run draws nothing at all. Shared by every command that
// runs a package (`salvo run`, and tools that pass these flags on).
#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

struct RenderOptions {
    std::string snapshotDir;              // --snapshot DIR: DIR/frame-NNNNNN.png and DIR/index.html
    double snapshotEvery = 0;             // --snapshot-every SECONDS of game time
    std::vector<int32_t> snapshotFrames;  // --snapshot-frames N,M,...
    bool window = false;                  // --window
    float windowScale = 1.0f;             // --window-scale F
    bool gizmos = false;                  // --gizmos

    bool drawing() const { return window || !snapshotDir.empty(); }
};

}  // namespace engine::render
