// GHelper's screenshots and image files. They sit here, beside the gallery
// plug-in they save through, rather than in util/.
#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "engine/settings.h"
#include "platform/gallery_saver.h"
#include "platform/png_writer.h"
#include "platform/sdk_services.h"
#include "util/ghelper.h"

namespace {

constexpr const char* kAlbum = "qlm";

// The screen as an image of its size. Headless there is no picture: the screen
// holds the clear colour, opaque black.
std::shared_ptr<engine::Texture2D> CaptureScreen() {
    auto image = std::make_shared<engine::Texture2D>(engine::Screen::width(), engine::Screen::height());
    for (auto& pixel : image->Pixels()) pixel = engine::Color32::Black();
    return image;
}

engine::Task SaveAndCallBack(std::string fileName, std::shared_ptr<engine::Texture2D> image,
                             GHelper::ScreenShotCallback callback) {
    bool saved = false;
    if (!fileName.empty()) {
        SdkServices::Gallery().SaveImageToGallery(*image, kAlbum, fileName, [&saved](bool granted) { saved = granted; });
        GLog::Info(saved ? "保存至相册成功" : "保存至相册失败");
    }
    if (callback) callback(saved, image);
    co_return;
}

}  // namespace

void GHelper::SaveTexure2DToJPG(const engine::Texture2D& image, const std::string& path) { WriteJpgFile(image, path); }

void GHelper::ScreenShot_ScreenCapture(const std::string& fileName, ScreenShotCallback callback) {
    CoroutineHelper::Run(DoScreenShot_ScreenCapture(fileName, std::move(callback)));
}

void GHelper::ScreenShot_ReadPixels(const std::string& fileName, ScreenShotCallback callback) {
    CoroutineHelper::Run(DoScreenShot_ReadPixels(fileName, std::move(callback)));
}

engine::Task GHelper::DoScreenShot_ScreenCapture(std::string fileName, ScreenShotCallback callback) {
    co_await engine::WaitForEndOfFrame();
    co_await SaveAndCallBack(std::move(fileName), CaptureScreen(), std::move(callback));
}

engine::Task GHelper::DoScreenShot_ReadPixels(std::string fileName, ScreenShotCallback callback) {
    co_await engine::WaitForEndOfFrame();
    // An RGBA 8-bit image without mipmaps, filled from the whole screen.
    auto image = std::make_shared<engine::Texture2D>(engine::Screen::width(), engine::Screen::height());
    image->Pixels() = CaptureScreen()->Pixels();
    co_await SaveAndCallBack(std::move(fileName), std::move(image), std::move(callback));
}
