#include "platform/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "core/glog.h"

namespace fs = std::filesystem;

std::vector<unsigned char> EncodePng(const engine::Texture2D& tex) {
    const int w = tex.width(), h = tex.height();
    if (w <= 0 || h <= 0) return {};
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)  // PNG row 0 is the top, the texture's row 0 the bottom
        for (int x = 0; x < w; ++x) {
            auto c = tex.GetPixel(x, h - 1 - row);
            unsigned char* p = &rgba[(static_cast<size_t>(row) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        auto* bytes = static_cast<unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) return {};
    return png;
}

bool WritePngFile(const engine::Texture2D& tex, const std::string& path) {
    auto png = EncodePng(tex);
    if (png.empty()) {
        GLog::LogError("[PNG] cannot encode a {0}x{1} image for {2}", tex.width(), tex.height(), path);
        return false;
    }
    fs::path target(path);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        out.flush();
        if (!out) {
            GLog::LogError("[PNG] cannot write {0}", path);
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        GLog::LogError("[PNG] cannot replace {0}: {1}", path, ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}
