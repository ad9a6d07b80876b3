#pragma once
// A texture in memory: width × height RGBA8 pixels, row 0 at the bottom (y upward).
// A plain value owned by whoever holds it (scripts too), not a scene object.
#include <cstdint>
#include <vector>


namespace engine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
    static constexpr Color32 Black() { return {0, 0, 0, 255}; }
    static constexpr Color32 White() { return {255, 255, 255, 255}; }
};

class Texture2D final {
public:
    // The largest side a script may ask for (the devices' own texture limit).
    static constexpr int kMaxSide = 16384;

    // A new texture holds transparent black.
    Texture2D(int width, int height)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

    int width() const { return width_; }
    int height() const { return height_; }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Outside the texture: transparent black on read, ignored on write.
    Color32 GetPixel(int x, int y) const { return Contains(x, y) ? pixels_[Index(x, y)] : Color32{}; }
    void SetPixel(int x, int y, Color32 c) {
        if (Contains(x, y)) pixels_[Index(x, y)] = c;
    }

    // Row by row from the bottom row up.
    const std::vector<Color32>& Pixels() const { return pixels_; }
    std::vector<Color32>& Pixels() { return pixels_; }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

    int width_;
    int height_;
    std::vector<Color32> pixels_;
};

}  // namespace engine
