/*
 * Encodes texts as QR textures, saves them as PNG files and checks the results in two ways: by
 * sampling pixels and by decoding the files with the external zbarimg program. The decoding test
 * is skipped when that program is missing; the others need only the engine's textures. The tool
 * keeps its last encoded and last returned texture between calls, so those are read before another
 * code is created.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/zxing_qr_code_tool.h"
#include "platform_fixture.h"

using namespace platform_test;
using engine::Color32;

namespace {

// The shell's "command -v" exits with 0 only when it finds the program.
bool HaveZbarimg() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// What zbarimg reads from a PNG file ("" when it finds no code).
std::string Decode(const std::filesystem::path& png) {
    // The single quotes keep a path with spaces in one piece, so the path itself must hold none.
    // With --raw the output is the text alone, without the code type in front.
    std::string cmd = "zbarimg -q --raw '" + png.string() + "' 2>/dev/null";
    std::string out;
    // A pipe that can't be opened gives the same empty text as an image without a code.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

class QrCodeTest : public PlatformTest {
protected:
    void TearDown() override {
        PlatformServices::Reset();
        PlatformTest::TearDown();
    }
};

TEST_F(QrCodeTest, SavedCodesDecodeBackToTheirText) {
    if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is missing (Debian zbar-tools, installed by scripts/bootstrap)";
    const std::string text = "https://play.example/invite?code=42&name=Ünïcødé";
    // The code takes x 40 to 339 and y 30 to 329 of 420 x 380, so it fits whole and keeps a white
    // border.
    auto white = std::make_shared<engine::Texture2D>(420, 380);
    for (auto& p : white->Pixels()) p = Color32::White();
    struct Case {
        const char* name;
        ZXingQRCodeTool::Texture tex;
    };
    const Case cases[] = {
        {"default", ZXingQRCodeTool::CreateQRCode("salvo")},
        {"sized", ZXingQRCodeTool::CreateQRCode(text, 300, 300)},
        {"drawn", ZXingQRCodeTool::CreateTex(text, white, 40, 30, 300, 300)},
    };
    for (const auto& c : cases) {
        auto path = data_ / (std::string(c.name) + ".png");
        ASSERT_TRUE(ZXingQRCodeTool::SaveToPath(c.tex, path.string())) << c.name;
        // The name becomes a std::string because comparing two char pointers would compare
        // addresses.
        EXPECT_EQ(c.name == std::string("default") ? "salvo" : text, Decode(path)) << c.name;
    }
}

TEST_F(QrCodeTest, DefaultCodeIsTheCropOfA256Encoding) {
    auto tex = ZXingQRCodeTool::CreateQRCode("salvo");
    ASSERT_EQ(200, tex->width());
    ASSERT_EQ(200, tex->height());
    ASSERT_EQ(256, ZXingQRCodeTool::LastEncoded()->width());
    EXPECT_EQ(tex, ZXingQRCodeTool::LastResult());
    // The crop takes the middle: (256 - 200) / 2 = 28 pixels fall away on each side. Every seventh
    // pixel is compared, 29 x 29 samples.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ(ZXingQRCodeTool::LastEncoded()->GetPixel(28 + x, 28 + y), tex->GetPixel(x, y));
    auto empty = ZXingQRCodeTool::CreateQRCode("");
    EXPECT_EQ(200, empty->width());
    EXPECT_EQ(200, empty->height());
    EXPECT_EQ(Color32{}, empty->GetPixel(100, 100));
}

TEST_F(QrCodeTest, SizedCodeHasTheRequestedSizeAndDrawnCodeKeepsTheRest) {
    auto sized = ZXingQRCodeTool::CreateQRCode("salvo", 120, 90);
    EXPECT_EQ(120, sized->width());
    EXPECT_EQ(90, sized->height());
    auto org = std::make_shared<engine::Texture2D>(64, 64);
    for (auto& p : org->Pixels()) p = Color32{10, 20, 30, 255};
    // 40 + 40 is 80 on a 64-pixel side, so only the first 24 columns and rows of the code land.
    auto drawn = ZXingQRCodeTool::CreateTex("salvo", org, 40, 40, 40, 40);  // runs past the edge: clipped
    EXPECT_EQ(Color32({10, 20, 30, 255}), drawn->GetPixel(5, 5));
    EXPECT_EQ(Color32::White(), drawn->GetPixel(40, 40)) << "the margin module";
    EXPECT_EQ(Color32({10, 20, 30, 255}), org->GetPixel(40, 40)) << "the original stays as it was";
    EXPECT_EQ(nullptr, ZXingQRCodeTool::CreateTex("salvo", nullptr, 0, 0, 10, 10));

    // Sides from scripts keep to the largest texture: over it, one line and null.
    EXPECT_EQ(nullptr, ZXingQRCodeTool::CreateQRCode("salvo", 16385, 90));
    EXPECT_EQ(nullptr, ZXingQRCodeTool::CreateQRCode("salvo", 90, INT32_MAX));
    // The requested sides count here, even though clipping to org would leave only 64 x 64 pixels.
    EXPECT_EQ(nullptr, ZXingQRCodeTool::CreateTex("salvo", org, 0, 0, INT32_MAX, INT32_MAX));
    EXPECT_EQ(3, log_.Count("is over the largest side, 16384"));
}

TEST_F(QrCodeTest, SavingReplacesTheFileAndReportsFailures) {
    auto path = data_.Write("code.png", "old");
    ASSERT_TRUE(ZXingQRCodeTool::SaveToPath(ZXingQRCodeTool::CreateQRCode("x"), path.string()));
    // A PNG file starts with the byte 0x89 and the letters PNG, so the old text is gone.
    EXPECT_EQ("\x89PNG", testing_support::ReadFile(path).substr(0, 4));
    // Saving doesn't create missing folders.
    EXPECT_FALSE(ZXingQRCodeTool::SaveToPath(ZXingQRCodeTool::CreateQRCode("x"), (data_ / "no/such/dir/a.png").string()));
    EXPECT_FALSE(ZXingQRCodeTool::SaveToPath(nullptr, path.string()));
    EXPECT_EQ(2u, log_.Errors().size());
}
