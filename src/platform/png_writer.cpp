/*
 * Turns an engine texture into PNG or JPEG bytes with stb_image_write and can put them in a file.
 * Both encoders copy the texture into a top-down RGBA buffer, and stb hands its output to Append,
 * which collects it in a vector. The file writers take an empty vector as failure and otherwise
 * pass the bytes to WriteReplacing.
 */
#include "platform/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// Top row first, as image files store it; the texture's row 0 is the bottom.
std::vector<unsigned char> TopDownRgba(const engine::Texture2D& tex) {
    const int w = tex.width(), h = tex.height();
    // Widened before multiplying: 32768 x 32768 x 4 is 4294967296, too much for a 32-bit int.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            // Flips the rows: with h = 4, output row 0 reads texture row 3 and output row 3 reads
            // texture row 0.
            auto c = tex.GetPixel(x, h - 1 - row);
            unsigned char* p = &rgba[(static_cast<size_t>(row) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return rgba;
}

// The write callback for stb, with the output vector as `context`. It must append, since stb may
// deliver one image in several pieces.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool WriteReplacing(const std::vector<unsigned char>& bytes, const std::string& path, const char* kind) {
    fs::path target(path);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state tested
        // next.
        out.flush();
        if (!out) {
            util::LogError("[{0}] cannot write {1}", kind, path);
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The old file stays untouched until this step. The block above has closed the stream, as
    // Windows may refuse to rename an open file.
    fs::rename(temp, target, ec);
    if (ec) {
        // Logged before the removal, which overwrites `ec`.
        util::LogError("[{0}] cannot replace {1}: {2}", kind, path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const engine::Texture2D& tex) {
    const int w = tex.width(), h = tex.height();
    if (w <= 0 || h <= 0) return {};
    auto rgba = TopDownRgba(tex);
    std::vector<unsigned char> png;
    // The last argument is the row stride in bytes: 100 pixels give 400.
    if (!stbi_write_png_to_func(Append, &png, w, h, 4, rgba.data(), w * 4)) return {};
    return png;
}

std::vector<unsigned char> EncodeJpg(const engine::Texture2D& tex, int quality) {
    const int w = tex.width(), h = tex.height();
    if (w <= 0 || h <= 0) return {};
    auto rgba = TopDownRgba(tex);
    std::vector<unsigned char> jpg;
    // JPEG has no alpha channel, so stb ignores the fourth component.
    if (!stbi_write_jpg_to_func(Append, &jpg, w, h, 4, rgba.data(), quality)) return {};
    return jpg;
}

bool WritePngFile(const engine::Texture2D& tex, const std::string& path) {
    auto png = EncodePng(tex);
    if (png.empty()) {
        util::LogError("[PNG] cannot encode a {0}x{1} image for {2}", tex.width(), tex.height(), path);
        return false;
    }
    return WriteReplacing(png, path, "PNG");
}

bool WriteJpgFile(const engine::Texture2D& tex, const std::string& path, int quality) {
    auto jpg = EncodeJpg(tex, quality);
    if (jpg.empty()) {
        util::LogError("[JPG] cannot encode a {0}x{1} image for {2}", tex.width(), tex.height(), path);
        return false;
    }
    return WriteReplacing(jpg, path, "JPG");
}
