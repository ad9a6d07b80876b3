#pragma once
// A camera: what a renderer would draw from. Headless, rendering clears the
// target (its render texture, else the screen) to `backgroundColor`.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/render/render_texture.h"

namespace engine {

class Camera final : public Component {
public:
    enum class ClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    Camera() = default;
    Camera(const Camera& other) = default;
    ~Camera() override;

    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};  // RGBA, 0..1
    ClearFlags clearFlags = ClearFlags::Skybox;
    float depth = 0.0f;  // cameras draw in ascending depth
    int32_t cullingMask = -1;  // bit n: objects of layer n are drawn
    // Where on the screen (or target) the picture goes: x, y, width, height in
    // 0..1 from the lower-left corner. Projections and rays stay over the whole screen.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    std::shared_ptr<RenderTexture> targetTexture;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // Projection over the whole screen (Screen::width x height). Viewport
    // coordinates run 0..1 from the lower-left corner; screen points are pixels
    // from the lower-left corner; z is the distance in front of the camera along
    // its forward axis (+Z of its transform).
    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    };
    float aspect() const;
    // The ray from the near plane through the screen point.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    Ray ViewportPointToRay(const glm::vec2& viewportPoint) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& worldPoint) const;

    // Renders once into targetTexture (nothing without one): the scene's picture
    // when drawing is on (render/scene_drawing.h), else its clear colour.
    void Render();
    // The background colour as 8-bit pixels.
    Color32 clearColor32() const;

    // The enabled camera tagged "MainCamera" (else the first enabled one), or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;
};

// Screen captures and image files.
class ScreenCapture final {
public:
    // A texture of the screen's size holding what the screen shows: the composed
    // frame when the run draws (a window or pictures), else the main camera's clear colour.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

class ImageConversion final {
public:
    // PNG bytes of the texture (top row first, as image files store it); empty
    // with one error line for an empty texture.
    static std::vector<uint8_t> EncodeToPNG(const Texture2D& texture);
    // JPEG bytes at `quality` 1..100.
    static std::vector<uint8_t> EncodeToJPG(const Texture2D& texture, int32_t quality = 75);
    // Decodes PNG or JPEG bytes; null with one error line when they are not an image.
    static std::shared_ptr<Texture2D> LoadImage(const std::vector<uint8_t>& bytes);
};

}  // namespace engine
