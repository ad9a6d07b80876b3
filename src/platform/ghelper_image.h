#pragma once
// GHelper's pieces that need the device: its encryption key and the screenshots
// and image files, beside the gallery plug-in they save through. Scripts see
// them on GHelper (platform_lua.cpp adds them to the table util/ binds).
#include <functional>
#include <memory>
#include <string>

#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/task.h"
#include "engine/texture.h"

struct GHelperDevice final {
    GHelperDevice() = delete;
    // GHelper::Get32BitCryptKey of the device identifier, built once per process
    // (GHelper::Reset forgets it).
    static std::string Device32BitCryptKey();
};

struct GHelperImage final {
    GHelperImage() = delete;
    // The texture's pixels in a new image of its size; the active target is restored.
    static std::shared_ptr<engine::Texture2D> GetRTPixels(const std::shared_ptr<engine::RenderTexture>& rt);
    // GetRTPixels, then the JPEG encoding (default quality) to path, replacing the file.
    static void SaveRenderTexureToJPG(const std::shared_ptr<engine::RenderTexture>& rt, const std::string& path);
    // Writes the JPEG encoding (default quality) to path, replacing the file.
    static void SaveTexure2DToJPG(const engine::Texture2D& image, const std::string& path);
    using ScreenShotCallback = std::function<void(bool saved, std::shared_ptr<engine::Texture2D> image)>;
    // Run the matching frame task: at the end of the frame take the screen,
    // save it to the gallery album "qlm" as fileName unless that is empty,
    // then call back with (saved, image).
    static void ScreenShot_ScreenCapture(const std::string& fileName, ScreenShotCallback callback);
    static void ScreenShot_ReadPixels(const std::string& fileName, ScreenShotCallback callback);
    static engine::Task<> DoScreenShot_ScreenCapture(std::string fileName, ScreenShotCallback callback);
    static engine::Task<> DoScreenShot_ReadPixels(std::string fileName, ScreenShotCallback callback);
    // The camera rendered once into a screen-sized target (16-bit depth), read back.
    static void ScreenShot_ReadPixelsWithCamera(engine::Camera* camera, const std::string& fileName,
                                                ScreenShotCallback callback);
    static engine::Task<> DoScreenShot_ReadPixelsWithCamera(engine::Ref<engine::Camera> camera, std::string fileName,
                                                            ScreenShotCallback callback);
};
