// GHelper's screenshots and image files. They sit here, beside the gallery
// plug-in they save through, rather than in util/.
#include "platform/ghelper_image.h"

#include <memory>
#include <optional>

#include "core/coroutine_helper.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/settings.h"
#include "platform/gallery_saver.h"
#include "platform/png_writer.h"
#include "platform/sdk_services.h"
#include "util/log.h"

namespace {

constexpr const char* kAlbum = "qlm";

// The whole active target (the screen when none) into a new image of that size.
std::shared_ptr<engine::Texture2D> ReadActive(int32_t width, int32_t height) {
    // ReadPixels takes from whichever target is active at this moment, so callers set the target
    // first and must not suspend between setting it and calling here.
    auto image = std::make_shared<engine::Texture2D>(width, height);
    engine::PixelReader::ReadPixels(*image, 0, 0, width, height);
    return image;
}

// The shared tail of the three screenshot tasks. The parameters are taken by value because the
// task's frame must own them while it waits across frames.
engine::Task<> SaveAndCallBack(std::string fileName, std::shared_ptr<engine::Texture2D> image,
                               GHelperImage::ScreenShotCallback callback) {
    bool saved = false;
    if (!fileName.empty()) {
        // The saver may answer later (after a permission prompt): the answer lives
        // apart from this frame, which may be gone when it comes.
        auto answer = std::make_shared<std::optional<bool>>();
        // The image goes in by reference; this frame's shared pointer keeps it alive while the
        // loop below waits.
        SdkServices::Gallery().SaveImageToGallery(*image, kAlbum, fileName,
                                                  [answer](bool granted) { *answer = granted; });
        while (!answer->has_value()) co_await engine::NextFrame{};
        // The first star reaches the optional through the shared pointer, the second its value,
        // which the loop above has waited for.
        saved = **answer;
        util::LogInfo(saved ? "保存至相册成功" : "保存至相册失败");
    }
    // An empty file name and a refused save both arrive as false, so the callback cannot tell them
    // apart; the image is passed on in either case.
    if (callback) callback(saved, image);
    co_return;
}

}  // namespace

std::shared_ptr<engine::Texture2D> GHelperImage::GetRTPixels(const std::shared_ptr<engine::RenderTexture>& rt) {
    if (!rt) {
        util::LogError("[GHelper] GetRTPixels: no render texture");
        return nullptr;
    }
    // Reading needs rt to be the active target, so the current one is remembered and put back
    // before returning; otherwise later drawing or reading would go to rt.
    auto previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(rt);
    auto image = ReadActive(rt->width(), rt->height());
    engine::RenderTexture::SetActive(previous);
    return image;
}

void GHelperImage::SaveRenderTexureToJPG(const std::shared_ptr<engine::RenderTexture>& rt, const std::string& path) {
    // A null rt gives a null image: the error is already logged and no file is written or
    // replaced.
    if (auto image = GetRTPixels(rt)) WriteJpgFile(*image, path);
}

void GHelperImage::SaveTexure2DToJPG(const engine::Texture2D& image, const std::string& path) {
    WriteJpgFile(image, path);
}

void GHelperImage::ScreenShot_ScreenCapture(const std::string& fileName, ScreenShotCallback callback) {
    // The task takes its own copy of the name, so the caller's string need not outlive this call.
    CoroutineHelper::Run(DoScreenShot_ScreenCapture(fileName, std::move(callback)));
}

void GHelperImage::ScreenShot_ReadPixels(const std::string& fileName, ScreenShotCallback callback) {
    CoroutineHelper::Run(DoScreenShot_ReadPixels(fileName, std::move(callback)));
}

engine::Task<> GHelperImage::DoScreenShot_ScreenCapture(std::string fileName, ScreenShotCallback callback) {
    co_await engine::WaitForEndOfFrame();
    co_await SaveAndCallBack(std::move(fileName), engine::ScreenCapture::CaptureScreenshotAsTexture(), std::move(callback));
}

engine::Task<> GHelperImage::DoScreenShot_ReadPixels(std::string fileName, ScreenShotCallback callback) {
    co_await engine::WaitForEndOfFrame();
    // An RGBA 8-bit image without mipmaps, filled from the whole screen.
    auto previous = engine::RenderTexture::active();
    // With no active target the pixels come from the screen. The task does not suspend before the
    // old target is restored, so code running between frames does not meet the change.
    engine::RenderTexture::SetActive(nullptr);
    auto image = ReadActive(engine::Screen::width(), engine::Screen::height());
    engine::RenderTexture::SetActive(previous);
    co_await SaveAndCallBack(std::move(fileName), std::move(image), std::move(callback));
}

void GHelperImage::ScreenShot_ReadPixelsWithCamera(engine::Camera* camera, const std::string& fileName,
                                                   ScreenShotCallback callback) {
    // The camera may be destroyed before the frame ends, so the task holds a reference it can test
    // instead of the raw pointer.
    CoroutineHelper::Run(DoScreenShot_ReadPixelsWithCamera(engine::Ref<engine::Camera>(camera), fileName, std::move(callback)));
}

engine::Task<> GHelperImage::DoScreenShot_ReadPixelsWithCamera(engine::Ref<engine::Camera> camera, std::string fileName,
                                                               ScreenShotCallback callback) {
    co_await engine::WaitForEndOfFrame();
    // Measured after the wait, so the target and the image match the screen size at the moment of
    // capture.
    const int32_t w = engine::Screen::width(), h = engine::Screen::height();
    auto target = std::make_shared<engine::RenderTexture>(w, h, 16);
    std::shared_ptr<engine::Texture2D> image;
    if (engine::Camera* cam = camera.get()) {
        // The camera draws into the target only while it is attached; Render must finish before
        // the target is made active and read.
        cam->targetTexture = target;
        cam->Render();
        engine::RenderTexture::SetActive(target);
        image = ReadActive(w, h);
        // Detached before the target is released below, so that the camera's later frames do not
        // draw into it.
        cam->targetTexture = nullptr;
    } else {
        util::LogError("[GHelper] ScreenShot_ReadPixelsWithCamera: the camera is gone");
        // Without a camera the task still goes on to the save and the callback, with a
        // screen-sized image into which nothing was rendered.
        image = std::make_shared<engine::Texture2D>(w, h);
    }
    // The target must not be the active one when it is released.
    engine::RenderTexture::SetActive(nullptr);
    target->Release();
    co_await SaveAndCallBack(std::move(fileName), std::move(image), std::move(callback));
}
