#pragma once
// Pictures of a run: DIR/frame-NNNNNN.png at chosen frames, and DIR/index.html,
// a contact sheet of them with their frame numbers and game times (rewritten
// after each picture, so a run that ends early still has one). A folder that
// cannot be written is one error line; the run goes on without pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace engine::render {

class SnapshotWriter final {
public:
    // `every` > 0: the first frame of each span of that many seconds of game
    // time; `frames`: those frame numbers. Neither: one picture a second.
    SnapshotWriter(std::string dir, double every, std::vector<int32_t> frames);

    bool Due(int32_t frame, double time);
    // Writes the picture and the sheet; false once the folder failed.
    bool Write(const Texture2D& picture, int32_t frame, double time);

    struct Shot {
        int32_t frame = 0;
        double time = 0;
        std::string file;  // inside dir
    };
    const std::vector<Shot>& shots() const { return shots_; }
    const std::string& dir() const { return dir_; }
    bool failed() const { return failed_; }
    static std::string FileName(int32_t frame);

private:
    bool WriteIndex();

    std::string dir_;
    double every_;
    std::vector<int32_t> frames_;
    double nextTime_ = 0;
    std::vector<Shot> shots_;
    bool failed_ = false;
};

}  // namespace engine::render
