/*
 * Turns textures into PNG or JPEG bytes and back with the stb libraries, whose code is compiled
 * into this unit with static linkage. Both directions flip the rows, because files and textures
 * start at opposite edges. When encoding, the pixels are flattened to RGBA and stb passes its
 * output to a callback that grows the result. Failures are logged and end in an empty vector or
 * null.
 */
#include <algorithm>

#include "engine/log.h"
#include "engine/render/camera.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace engine {

namespace {

// The write callback of stb: context is the output vector given with the call. It can run several
// times for one image, so it appends.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Image files store the top row first; textures the bottom row.
std::vector<uint8_t> TopDown(const Texture2D& t) {
    // Widened before multiplying, as a product of ints could overflow for a large texture.
    std::vector<uint8_t> rgba(size_t(t.width()) * size_t(t.height()) * 4);
    size_t i = 0;
    // File row 0 is texture row height - 1.
    for (int y = t.height() - 1; y >= 0; --y)
        for (int x = 0; x < t.width(); ++x) {
            const Color32 c = t.GetPixel(x, y);
            rgba[i++] = c.r;
            rgba[i++] = c.g;
            rgba[i++] = c.b;
            rgba[i++] = c.a;
        }
    return rgba;
}

// True means the error is already logged, so the caller just returns its empty result.
bool Empty(const Texture2D& t, const char* what) {
    if (t.width() > 0 && t.height() > 0) return false;
    Log::Error(std::string("[ImageConversion] ") + what + ": the texture is empty");
    return true;
}

}  // namespace

std::vector<uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    std::vector<uint8_t> out;
    if (Empty(texture, "EncodeToPNG")) return out;
    const auto rgba = TopDown(texture);
    // The 4 is the channel count, and the last argument is the length of one row in bytes, four
    // per pixel.
    if (!stbi_write_png_to_func(&Append, &out, texture.width(), texture.height(), 4, rgba.data(), texture.width() * 4)) {
        Log::Error("[ImageConversion] EncodeToPNG failed");
        // Drops bytes already appended, so a failure never returns part of a file.
        out.clear();
    }
    return out;
}

std::vector<uint8_t> ImageConversion::EncodeToJPG(const Texture2D& texture, int32_t quality) {
    std::vector<uint8_t> out;
    if (Empty(texture, "EncodeToJPG")) return out;
    const auto rgba = TopDown(texture);
    // JPEG stores no alpha, so stb ignores the fourth channel. Quality is clamped: 0 becomes 1 and
    // 150 becomes 100.
    if (!stbi_write_jpg_to_func(&Append, &out, texture.width(), texture.height(), 4, rgba.data(),
                                std::clamp(quality, 1, 100))) {
        Log::Error("[ImageConversion] EncodeToJPG failed");
        out.clear();
    }
    return out;
}

std::shared_ptr<Texture2D> ImageConversion::LoadImage(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, n = 0;
    // The length is checked before it is cast to int. stbi_info then reads only the image's
    // header, so one wider or higher than 16384 is refused before memory is spent on its pixels.
    if (bytes.empty() || bytes.size() > size_t(1) << 30 ||
        !stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 || w > 16384 ||
        h > 16384) {
        Log::Error("[ImageConversion] LoadImage: not a PNG or JPEG image of a supported size");
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds; n still receives the file's own channel
    // count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        Log::Error(std::string("[ImageConversion] LoadImage: ") + stbi_failure_reason());
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With h = 3, texture row 0 takes file row 2. The offset is computed in size_t.
            const stbi_uc* p = data + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            tex->SetPixel(x, y, {p[0], p[1], p[2], p[3]});
        }
    // The buffer belongs to stb and may go only after the last pixel is copied.
    stbi_image_free(data);
    return tex;
}

}  // namespace engine
