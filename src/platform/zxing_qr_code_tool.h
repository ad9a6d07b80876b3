#pragma once
// QR-code images for scripts (invite links, pairing codes), as engine textures.
#include <memory>
#include <string>

#include "engine/texture.h"

class ZXingQRCodeTool final {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;

    // The last images CreateQRCode made: the full encoding and the returned crop
    // (scripts: tex_Encoded, tex_Result). They live in PlatformServices' state.
    static Texture LastEncoded();
    static Texture LastResult();

    // 200 × 200: the code encoded at 256 × 256 with the outer margin cropped.
    static Texture CreateQRCode(const std::string& QRResult);
    // The code at the requested size (UTF-8, margin 1, error correction M), a quarter turn.
    static Texture CreateQRCode(const std::string& QRResult, int width, int height);
    // A copy of `org` with a w × h code of `qr` drawn at (x, y).
    static Texture CreateTex(const std::string& qr, const Texture& org, int x, int y, int w, int h);
    // Writes the PNG encoding of `tex` to `path`, replacing the file.
    static bool SaveToPath(const Texture& tex, const std::string& path);
};
