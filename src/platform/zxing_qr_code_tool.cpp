/*
 * Draws QR codes into textures and saves textures as PNG. Each drawing method has QrMatrix encode
 * the text and then copies the matrix cell by cell as black or white pixels, each with its own
 * orientation. Only the one-argument CreateQRCode keeps its images in PlatformServices' state,
 * where LastEncoded and LastResult read them.
 */
#include "platform/zxing_qr_code_tool.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/platform_services.h"
#include "platform/png_writer.h"
#include "platform/qr_matrix.h"
#include "util/log.h"

namespace {

using engine::Color32;
using engine::Texture2D;

constexpr int kEncodedSize = 256;
// The crop is centred: 28 + 200 + 28 = 256, so changing one of the three sizes means adjusting the
// others.
constexpr int kCropOrigin = 28;
constexpr int kCropSize = 200;

QrMatrix::Options SizedOptions() { return {QrMatrix::ErrorCorrection::M, 1}; }

Color32 Shade(bool black) { return black ? Color32::Black() : Color32::White(); }

}  // namespace

ZXingQRCodeTool::Texture ZXingQRCodeTool::CreateQRCode(const std::string& QRResult) {
    auto encoded = std::make_shared<Texture2D>(kEncodedSize, kEncodedSize);
    // Empty or unencodable text skips the drawing, yet the crop is still made, stored and
    // returned.
    if (!QRResult.empty()) {
        if (auto m = QrMatrix::Encode(QRResult, kEncodedSize, kEncodedSize, QrMatrix::Options{})) {
            // The matrix's top row becomes the image's top row (rows run upward here).
            for (int y = 0; y < kEncodedSize; ++y)
                for (int x = 0; x < kEncodedSize; ++x) encoded->SetPixel(x, kEncodedSize - 1 - y, Shade(m->Get(x, y)));
        }
    }
    auto result = std::make_shared<Texture2D>(kCropSize, kCropSize);
    for (int y = 0; y < kCropSize; ++y)
        for (int x = 0; x < kCropSize; ++x) result->SetPixel(x, y, encoded->GetPixel(kCropOrigin + x, kCropOrigin + y));
    auto& last = PlatformServices::State().qr;
    last.encoded = encoded;
    last.result = result;
    return result;
}

ZXingQRCodeTool::Texture ZXingQRCodeTool::CreateQRCode(const std::string& QRResult, int width, int height) {
    // Checked before encoding, so an oversized request allocates nothing and returns null.
    if (width > Texture2D::kMaxSide || height > Texture2D::kMaxSide) {
        util::LogError("[ZXingQRCodeTool] CreateQRCode: {0} x {1} is over the largest side, {2}", width, height,
                       Texture2D::kMaxSide);
        return nullptr;
    }
    auto m = QrMatrix::Encode(QRResult, width, height, SizedOptions());
    // Text that cannot be encoded still yields a texture of the requested size; negative sides are
    // raised to 0.
    if (!m) return std::make_shared<Texture2D>(std::max(width, 0), std::max(height, 0));
    auto tex = std::make_shared<Texture2D>(m->width, m->height);
    // Row and column swap places between matrix and texture: pixel (5, 2) shows cell (2, 5). As
    // texture rows run upward, the matrix's top right corner lands at the top left, a
    // counterclockwise quarter turn.
    for (int r = 0; r < m->height; ++r)
        for (int c = 0; c < m->width; ++c) tex->SetPixel(c, r, Shade(m->Get(r, c)));
    return tex;
}

ZXingQRCodeTool::Texture ZXingQRCodeTool::CreateTex(const std::string& qr, const Texture& org, int x, int y, int w,
                                                    int h) {
    if (!org) {
        util::LogError("[ZXingQRCodeTool] CreateTex without an image");
        return nullptr;
    }
    // The limit applies to the code's size, not to the image it is drawn on.
    if (w > Texture2D::kMaxSide || h > Texture2D::kMaxSide) {
        util::LogError("[ZXingQRCodeTool] CreateTex: {0} x {1} is over the largest side, {2}", w, h,
                       Texture2D::kMaxSide);
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(org->width(), org->height());
    // The pixels go into a new texture, so the drawing below leaves `org` as it was.
    tex->Pixels() = org->Pixels();
    auto m = QrMatrix::Encode(qr, w, h, SizedOptions());
    // When the text cannot be encoded the caller gets the plain copy, not null.
    if (!m) return tex;
    // Matrix rows go upward from (x, y): the code appears mirrored, which QR readers accept.
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) tex->SetPixel(x + j, y + i, Shade(m->Get(j, i)));
    return tex;
}

bool ZXingQRCodeTool::SaveToPath(const Texture& tex, const std::string& path) {
    if (!tex) {
        util::LogError("[ZXingQRCodeTool] SaveToPath without an image: {0}", path);
        return false;
    }
    return WritePngFile(*tex, path);
}

ZXingQRCodeTool::Texture ZXingQRCodeTool::LastEncoded() { return PlatformServices::State().qr.encoded; }
ZXingQRCodeTool::Texture ZXingQRCodeTool::LastResult() { return PlatformServices::State().qr.result; }
