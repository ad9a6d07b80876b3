#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine {

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}
uint8_t Channel(float v) { return uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Camera::~Camera() { std::erase(Enabled(), this); }
void Camera::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Camera::OnDisable() { std::erase(Enabled(), this); }

Color32 Camera::clearColor32() const {
    return {Channel(backgroundColor.r), Channel(backgroundColor.g), Channel(backgroundColor.b), Channel(backgroundColor.a)};
}

void Camera::Render() {
    if (!targetTexture) return;
    targetTexture->Create();
    auto& px = targetTexture->colorBuffer().Pixels();
    std::fill(px.begin(), px.end(), clearColor32());
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Enabled()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    return std::make_shared<Texture2D>(PixelReader::ScreenPixels());
}

namespace {
const bool registered = ComponentRegistry::Register<Camera>(
    "Camera", [](Camera& c, const rapidjson::Value& f, SceneReadContext&) {
        c.backgroundColor = json::Vec4(f, "backgroundColor", c.backgroundColor);
        const int32_t flags = json::Int(f, "clearFlags", int32_t(c.clearFlags));
        if (flags >= 1 && flags <= 4) c.clearFlags = Camera::ClearFlags(flags);
        c.depth = json::Float(f, "depth", c.depth);
        c.fieldOfView = json::Float(f, "fieldOfView", c.fieldOfView);
        c.orthographic = json::Bool(f, "orthographic", c.orthographic);
        c.orthographicSize = json::Float(f, "orthographicSize", c.orthographicSize);
    });
}  // namespace

}  // namespace engine
