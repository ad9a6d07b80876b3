/*
 * Encodes text as a QR symbol with libqrencode and draws it into a bit matrix of at least the
 * requested size. EncodeBytes makes the library's symbol from the raw bytes; Encode then finds the
 * largest whole scale that fits, centres the symbol with its margin and fills a square of bits for
 * each dark module.
 */
#include "platform/qr_matrix.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

#include "util/log.h"

namespace {

QRecLevel ToLevel(QrMatrix::ErrorCorrection level) {
    switch (level) {
        case QrMatrix::ErrorCorrection::L: return QR_ECLEVEL_L;
        case QrMatrix::ErrorCorrection::M: return QR_ECLEVEL_M;
        case QrMatrix::ErrorCorrection::Q: return QR_ECLEVEL_Q;
        case QrMatrix::ErrorCorrection::H: return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_L;
}

constexpr unsigned int kEciUtf8 = 26;

bool IsAscii(const std::string& text) {
    for (unsigned char c : text) if (c >= 0x80) return false;
    return true;
}

// 8-bit data throughout: the text's UTF-8 bytes go into the symbol unchanged.
// Text beyond ASCII is marked as UTF-8 (ECI 26), or readers guess another charset.
QRcode* EncodeBytes(const std::string& text, QRecLevel level) {
    // Version 0 lets the library choose the smallest symbol that holds the data. The encoder does
    // not take over the input, so the smart pointer frees it on every return.
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, level), &QRinput_free);
    if (!input) return nullptr;
    // The header has to come before the data it describes.
    if (!IsAscii(text) && QRinput_appendECIheader(input.get(), kEciUtf8) != 0) return nullptr;
    if (QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()),
                       reinterpret_cast<const unsigned char*>(text.data())) != 0)
        return nullptr;
    return QRcode_encodeInput(input.get());
}

}  // namespace

std::optional<QrMatrix> QrMatrix::Encode(const std::string& text, int width, int height, const Options& options) {
    if (text.empty()) return std::nullopt;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(EncodeBytes(text, ToLevel(options.level)), &QRcode_free);
    if (!code) {
        util::LogError("[QRCode] cannot encode a text of {0} bytes", text.size());
        return std::nullopt;
    }
    const int modules = code->width;
    const int margin = std::max(0, options.margin);
    const int inputSize = modules + 2 * margin;
    QrMatrix m;
    m.width = std::max(width, inputSize);
    m.height = std::max(height, inputSize);
    m.bits.assign(static_cast<size_t>(m.width) * m.height, false);
    // At least 1, because both sides were raised to inputSize. A 21-module symbol with margin 4
    // needs 29; at 100 x 100 the scale is 3, 87 bits are used, and left is 13 / 2 + 12 = 18.
    const int scale = std::min(m.width / inputSize, m.height / inputSize);
    const int left = (m.width - inputSize * scale) / 2 + margin * scale;
    const int top = (m.height - inputSize * scale) / 2 + margin * scale;
    for (int row = 0; row < modules; ++row)
        for (int col = 0; col < modules; ++col) {
            // Only the lowest bit of a module byte tells dark from light; the others describe the
            // module's role.
            if (!(code->data[row * modules + col] & 1)) continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    m.bits[static_cast<size_t>(top + row * scale + dy) * m.width + left + col * scale + dx] = true;
        }
    return m;
}
