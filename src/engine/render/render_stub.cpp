// Placeholder bodies so the interface links.
#include "engine/render/camera.h"

namespace engine {
// The size goes to the colour buffer unchanged. created_ keeps its initial true, and neither
// Release nor Create alters it.
RenderTexture::RenderTexture(int32_t w, int32_t h, int32_t d) : color_(w, h), depth_(d) {}
void RenderTexture::Release() {}
void RenderTexture::Create() {}
std::shared_ptr<RenderTexture> RenderTexture::active() { return nullptr; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture>) {}
void PixelReader::ReadPixels(Texture2D&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
// A texture without pixels, whatever size the screen has.
Texture2D PixelReader::ScreenPixels() { return Texture2D(0, 0); }
Camera::~Camera() = default;
void Camera::Render() {}
Color32 Camera::clearColor32() const { return {}; }
// Callers must be ready for null, as when no camera is enabled.
Camera* Camera::main() { return nullptr; }
std::vector<Camera*> Camera::allCameras() { return {}; }
void Camera::OnEnable() {}
void Camera::OnDisable() {}
// Null rather than an empty texture, so test it before use.
std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() { return nullptr; }
// An empty vector, the same result a failed encoding gives.
std::vector<uint8_t> ImageConversion::EncodeToPNG(const Texture2D&) { return {}; }
std::vector<uint8_t> ImageConversion::EncodeToJPG(const Texture2D&, int32_t) { return {}; }
std::shared_ptr<Texture2D> ImageConversion::LoadImage(const std::vector<uint8_t>&) { return nullptr; }
}  // namespace engine
