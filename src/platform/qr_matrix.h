#pragma once
// A QR code (ISO/IEC 18004) rendered to a bit matrix of a requested size the way
// barcode writers do: the symbol with a quiet zone, scaled by a whole factor and
// centred. Bit (x, y): column x, row y from the top; true = black.
#include <optional>
#include <string>
#include <vector>

struct QrMatrix {
    enum class ErrorCorrection { L, M, Q, H };
    struct Options {
        ErrorCorrection level = ErrorCorrection::L;
        int margin = 4;  // quiet zone in modules
    };

    int width = 0;
    int height = 0;
    std::vector<bool> bits;

    bool Get(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<size_t>(y) * width + x];
    }

    // The UTF-8 bytes of `text` encoded at (at least) width × height; nothing when
    // the text is empty or too long for a QR code.
    static std::optional<QrMatrix> Encode(const std::string& text, int width, int height, const Options& options);
};
