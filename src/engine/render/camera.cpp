/*
 * Keeps a list of enabled cameras in the current Services and converts points between viewport,
 * screen and world space. OnEnable, OnDisable and the destructor maintain the list, which main and
 * allCameras then filter by active state. Screen input becomes a viewport point, then a
 * camera-space offset, then a world point; WorldToScreenPoint runs the same steps backwards.
 * RegisterCamera fills a camera from its scene JSON.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/render/scene_drawing.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/transform.h"

namespace engine {

namespace {
struct EnabledCameras {
    std::vector<Camera*> cameras;
};
std::vector<Camera*>& Enabled() { return Services::Current().Get<EnabledCameras>().cameras; }
// Non-finite input becomes 0 first, because clamp lets NaN through and lround has no defined
// result for it. 0.5 gives 127.5, rounded to 128.
uint8_t Channel(float v) { return uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// The list holds raw, non-owning pointers, so a destroyed camera must leave it. Erasing one that
// OnDisable already removed does nothing.
Camera::~Camera() { std::erase(Enabled(), this); }
void Camera::OnEnable() {
    // The check keeps each camera in the list once. A camera enabled again goes to the end, which
    // affects the fallback in main and ties in allCameras.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Camera::OnDisable() { std::erase(Enabled(), this); }

Color32 Camera::clearColor32() const {
    return {Channel(backgroundColor.r), Channel(backgroundColor.g), Channel(backgroundColor.b), Channel(backgroundColor.a)};
}

void Camera::Render() {
    if (!targetTexture) return;
    targetTexture->Create();
    if (render::SceneDrawingOn()) {
        render::DrawCameraOffscreen(*this, *targetTexture);
        return;
    }
    // With drawing off, the whole buffer gets the clear colour; rect and clearFlags play no part.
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
    // Stable, so cameras of equal depth stay in the order they were enabled: depths 1, 0, 1 come
    // out as second, first, third.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::aspect() const {
    return Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 1.0f;
}

namespace {
// The camera-space offset of a viewport point at distance 1 (perspective) or the
// half-extents scaled point (orthographic).
glm::vec2 ViewportToPlane(const Camera& c, const glm::vec2& v) {
    // Moves 0..1 to -1..1, so 0.5 is the centre and 1 the right or top edge.
    const glm::vec2 centred = v * 2.0f - glm::vec2(1.0f);
    if (c.orthographic) return centred * glm::vec2(c.orthographicSize * c.aspect(), c.orthographicSize);
    // The field of view is vertical: 60 degrees gives tan(30) = 0.577, and the width follows from
    // the aspect.
    const float halfHeight = std::tan(glm::radians(c.fieldOfView) * 0.5f);
    return centred * glm::vec2(halfHeight * c.aspect(), halfHeight);
}
glm::vec2 ScreenToViewport(const glm::vec2& s) {
    return {Screen::width() > 0 ? s.x / float(Screen::width()) : 0.0f,
            Screen::height() > 0 ? s.y / float(Screen::height()) : 0.0f};
}
}  // namespace

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    const Transform& t = *transform();
    const glm::vec2 plane = ViewportToPlane(*this, glm::vec2(v));
    // In perspective the offset grows with distance, so z = 0 lands on the camera itself for every
    // viewport point.
    const glm::vec3 local = orthographic ? glm::vec3(plane, v.z) : glm::vec3(plane * v.z, v.z);
    return t.position() + t.rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
    return ViewportToWorldPoint(glm::vec3(ScreenToViewport(glm::vec2(s)), s.z));
}

Camera::Ray Camera::ViewportPointToRay(const glm::vec2& v) const {
    // Two points one unit apart in depth give the direction, so the difference is never zero
    // before normalizing.
    const glm::vec3 start = ViewportToWorldPoint(glm::vec3(v, nearClipPlane));
    const glm::vec3 end = ViewportToWorldPoint(glm::vec3(v, nearClipPlane + 1.0f));
    return Ray{start, glm::normalize(end - start)};
}

Camera::Ray Camera::ScreenPointToRay(const glm::vec2& s) const { return ViewportPointToRay(ScreenToViewport(s)); }

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& w) const {
    const Transform& t = *transform();
    const glm::vec3 local = glm::inverse(t.rotation()) * (w - t.position());
    glm::vec2 plane(local);
    // Behind the camera the negative z mirrors the point, so callers need the returned z to tell.
    if (!orthographic) plane = local.z != 0.0f ? plane / local.z : glm::vec2(0.0f);
    const glm::vec2 unit = ViewportToPlane(*this, glm::vec2(1.0f));  // half-extents
    const glm::vec2 viewport = (plane / unit + glm::vec2(1.0f)) * 0.5f;
    return {viewport.x * float(Screen::width()), viewport.y * float(Screen::height()), local.z};
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    return std::make_shared<Texture2D>(PixelReader::ScreenPixels());
}

void RegisterCamera() {
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, const rapidjson::Value& f, SceneReadContext&) {
        c.backgroundColor = json::Vec4(f, "backgroundColor", c.backgroundColor);
        const int32_t flags = json::Int(f, "clearFlags", int32_t(c.clearFlags));
        // Numbers outside the enum's range leave the current flags in place.
        if (flags >= 1 && flags <= 4) c.clearFlags = Camera::ClearFlags(flags);
        c.depth = json::Float(f, "depth", c.depth);
        c.cullingMask = json::Int(f, "cullingMask", c.cullingMask);
        c.rect = json::Vec4(f, "rect", c.rect);
        c.fieldOfView = json::Float(f, "fieldOfView", c.fieldOfView);
        c.orthographic = json::Bool(f, "orthographic", c.orthographic);
        c.orthographicSize = json::Float(f, "orthographicSize", c.orthographicSize);
        c.nearClipPlane = json::Float(f, "nearClipPlane", c.nearClipPlane);
        c.farClipPlane = json::Float(f, "farClipPlane", c.farClipPlane);
    });
}

}  // namespace engine
