/*
 * Gives the scene tests something to draw on and something to compare with. A test draws through
 * an Offscreen's renderer, takes the pixels out with Read and hands that picture to
 * MatchesReference, which loads the PNG of the given name and compares the two pixel by pixel.
 * PicturePath ties a name to its file in the source tree, while the picture of a failed comparison
 * goes to the build tree, so a failing run leaves the references as they were. The variable that
 * asks for rewriting is read on each call, so it works without building again.
 */
#pragma once
// Pictures for the scene-pass tests: an off-screen software renderer to draw
// on, and the comparison with the reference pictures in pictures/.
//
// A reference matches when every channel of every pixel is within
// kPictureTolerance of it. SALVO_UPDATE_REFERENCE_PICTURES=1 rewrites the
// references from what is drawn (on purpose, after a change meant to alter the
// picture); a mismatch leaves what was drawn beside the build as
// <name>.actual.png for a look.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/scene_textures.h"
#include "engine/texture.h"

namespace scene_test {

// A difference of 3 passes and 4 fails. The allowance is for the channels only: a single pixel
// beyond it fails the whole picture.
inline constexpr int kPictureTolerance = 3;

// A software renderer drawing onto a surface of its own.
class Offscreen {
public:
    // The members are initialized in the order they are declared, so surface_ has to stay declared
    // before renderer_, which is made from it. If the surface cannot be made, the renderer stays
    // null as well.
    Offscreen(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr),
          width_(width),
          height_(height) {}
    // The renderer goes first because it draws on the surface. Either may be null after a failed
    // start.
    ~Offscreen() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // A copy would hold the same two pointers, and both destructors would free them.
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels go into a texture of its own, so the result can outlive the Offscreen; the
    // fixture's Draw returns it after its screen has gone.
    engine::Texture2D Read() const {
        engine::Texture2D t(width_, height_);
        engine::render::ReadTarget(renderer_, t);
        return t;
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    int width_, height_;
};

inline std::filesystem::path PicturePath(const std::string& name) {
    return std::filesystem::path(SALVO_SOURCE_DIR) / "tests/engine/render/pictures" / (name + ".png");
}

// Replaces an existing file. Binary mode keeps the bytes of a PNG from being altered as line ends,
// and the folder has to exist already, since a stream does not create one.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline testing::AssertionResult MatchesReference(const engine::Texture2D& picture, const std::string& name) {
    const auto path = PicturePath(name);
    const char* update = std::getenv("SALVO_UPDATE_REFERENCE_PICTURES");
    // Only the exact text 1 asks for rewriting; with any other value the comparison runs as usual.
    // A rewriting run passes whatever was drawn, so the new pictures need a look.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        WriteBytes(path, engine::ImageConversion::EncodeToPNG(picture));
        return testing::AssertionSuccess() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return testing::AssertionFailure()
               << "no reference picture " << path << " (SALVO_UPDATE_REFERENCE_PICTURES=1 writes it)";
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto reference = engine::ImageConversion::LoadImage(bytes);
    if (!reference) return testing::AssertionFailure() << path << " is not a picture";
    // Must come before the loop, which uses the drawn picture's coordinates for both.
    if (reference->width() != picture.width() || reference->height() != picture.height())
        return testing::AssertionFailure() << name << ": drawn " << picture.width() << " x " << picture.height()
                                           << ", reference " << reference->width() << " x " << reference->height();
    int off = 0;
    std::string first;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const engine::Color32 a = picture.GetPixel(x, y), b = reference->GetPixel(x, y);
            const bool close = std::abs(a.r - b.r) <= kPictureTolerance && std::abs(a.g - b.g) <= kPictureTolerance &&
                               std::abs(a.b - b.b) <= kPictureTolerance && std::abs(a.a - b.a) <= kPictureTolerance;
            if (close) continue;
            // Counts them all but describes only the first. Its y is GetPixel's, counted from the
            // bottom: in a picture 64 high, y = 0 is the row an image viewer shows as 63.
            if (off++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") drawn " + std::to_string(a.r) + "," +
                        std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a) + " reference " +
                        std::to_string(b.r) + "," + std::to_string(b.g) + "," + std::to_string(b.b) + "," +
                        std::to_string(b.a);
        }
    if (off == 0) return testing::AssertionSuccess();
    const auto actual = std::filesystem::path(SALVO_BINARY_DIR) / (name + ".actual.png");
    WriteBytes(actual, engine::ImageConversion::EncodeToPNG(picture));
    return testing::AssertionFailure() << name << ": " << off << " pixels differ, first at " << first << "; drawn "
                                       << actual;
}

}  // namespace scene_test
