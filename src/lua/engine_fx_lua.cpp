// Drawn things as scripts see them: Renderer, ParticleSystem (with its main and
// emission settings as properties), LineRenderer, Camera, RenderTexture,
// Texture2D, ScreenCapture, ImageConversion and SkeletonDataAsset.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data_asset.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "lua/lua_class.h"

namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;

void BindRenderers() {
    using engine::LineRenderer;
    using engine::Renderer;
    lua::Class<Renderer>("Renderer")
        .Base<engine::Component>()
        .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
        .Property("isVisible", &Renderer::isVisible);
    lua::Class<engine::ParticleSystemRenderer>("ParticleSystemRenderer").Base<Renderer>();
    lua::Class<LineRenderer>("LineRenderer")
        .Base<Renderer>()
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPositions", &LineRenderer::SetPositions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

void BindParticleSystem() {
    lua::Enum<ParticleSystemStopBehavior>("ParticleSystemStopBehavior",
                                          {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
                                           {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
    lua::Class<ParticleSystem>("ParticleSystem")
        .Base<engine::Component>()
        .Method("Play", [](ParticleSystem& p) { p.Play(); })
        .Method("Play", [](ParticleSystem& p, bool withChildren) { p.Play(withChildren); })
        .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
        .Method("Stop", [](ParticleSystem& p, bool withChildren) { p.Stop(withChildren); })
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Pause", [](ParticleSystem& p) { p.Pause(); })
        .Method("Pause", [](ParticleSystem& p, bool withChildren) { p.Pause(withChildren); })
        .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
        .Method("Clear", [](ParticleSystem& p, bool withChildren) { p.Clear(withChildren); })
        .Method("Emit", &ParticleSystem::Emit)
        .Method("Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); })
        .Method("Simulate", [](ParticleSystem& p, float t, bool withChildren) { p.Simulate(t, withChildren); })
        .Method("IsAlive", [](const ParticleSystem& p) { return p.IsAlive(); })
        .Method("IsAlive", [](const ParticleSystem& p, bool withChildren) { return p.IsAlive(withChildren); })
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Property("duration", [](const ParticleSystem& p) { return p.main.duration; },
                  [](ParticleSystem& p, float v) { p.main.duration = v; })
        .Property("loop", [](const ParticleSystem& p) { return p.main.loop; },
                  [](ParticleSystem& p, bool v) { p.main.loop = v; })
        .Property("startDelay", [](const ParticleSystem& p) { return p.main.startDelay; },
                  [](ParticleSystem& p, float v) { p.main.startDelay = v; })
        .Property("startLifetime", [](const ParticleSystem& p) { return p.main.startLifetime; },
                  [](ParticleSystem& p, float v) { p.main.startLifetime = v; })
        .Property("simulationSpeed", [](const ParticleSystem& p) { return p.main.simulationSpeed; },
                  [](ParticleSystem& p, float v) { p.main.simulationSpeed = v; })
        .Property("useUnscaledTime", [](const ParticleSystem& p) { return p.main.useUnscaledTime; },
                  [](ParticleSystem& p, bool v) { p.main.useUnscaledTime = v; })
        .Property("playOnAwake", [](const ParticleSystem& p) { return p.main.playOnAwake; },
                  [](ParticleSystem& p, bool v) { p.main.playOnAwake = v; })
        .Property("maxParticles", [](const ParticleSystem& p) { return p.main.maxParticles; },
                  [](ParticleSystem& p, int32_t v) { p.main.maxParticles = v; })
        .Property("emissionRate", [](const ParticleSystem& p) { return p.emission.rateOverTime; },
                  [](ParticleSystem& p, float v) { p.emission.SetRateOverTime(v); })
        .Property("renderer", &ParticleSystem::renderer);
}

void BindRendering() {
    using engine::Camera;
    using engine::RenderTexture;
    using engine::Texture2D;
    lua::Class<Texture2D>("Texture2D")
        .Constructor<int, int>()
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Method("ReadPixels", [](Texture2D& t, float x, float y, float w, float h, int32_t dx, int32_t dy) {
            engine::PixelReader::ReadPixels(t, int32_t(x), int32_t(y), int32_t(w), int32_t(h), dx, dy);
        })
        .Method("GetPixel", [](const Texture2D& t, int x, int y) {
            auto c = t.GetPixel(x, y);
            return std::tuple(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        })
        .Method("EncodeToPNG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToPNG(t); })
        .Method("EncodeToJPG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToJPG(t); })
        .Method("EncodeToJPG", [](const Texture2D& t, int32_t q) { return engine::ImageConversion::EncodeToJPG(t, q); });
    lua::Class<RenderTexture>("RenderTexture")
        .Constructor<int32_t, int32_t>()
        .Constructor<int32_t, int32_t, int32_t>()
        .Property("width", &RenderTexture::width)
        .Property("height", &RenderTexture::height)
        .Property("depth", &RenderTexture::depth)
        .Method("Release", &RenderTexture::Release)
        .Method("Create", &RenderTexture::Create)
        .Method("IsCreated", &RenderTexture::IsCreated)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    lua::Class<Camera>("Camera")
        .Base<engine::Component>()
        .StaticProperty("main", &Camera::main)
        .Field("depth", &Camera::depth)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenPointToRay", [](const Camera& c, const glm::vec2& p) {
            const Camera::Ray r = c.ScreenPointToRay(p);
            return std::tuple(r.origin, r.direction);
        })
        .Method("Render", &Camera::Render)
        .Method("SetBackgroundColor", [](Camera& c, float r, float g, float b, float a) { c.backgroundColor = {r, g, b, a}; });
    lua::Class<engine::ScreenCapture>("ScreenCapture")
        .Static("CaptureScreenshotAsTexture", &engine::ScreenCapture::CaptureScreenshotAsTexture);
    lua::Class<engine::ImageConversion>("ImageConversion")
        .Static("EncodeToPNG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToPNG(t); })
        .Static("EncodeToJPG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToJPG(t); })
        .Static("EncodeToJPG", &engine::ImageConversion::EncodeToJPG);
}

void BindSkeleton() {
    using engine::SkeletonDataAsset;
    lua::Class<SkeletonDataAsset>("SkeletonDataAsset")
        .Method("GetAnimationNames", &SkeletonDataAsset::AnimationNames)
        .Method("GetAnimationDuration", &SkeletonDataAsset::GetAnimationDuration)
        .Method("HasAnimation", [](const SkeletonDataAsset& s, const std::string& name) {
            return s.FindAnimation(name) != nullptr;
        });
}

}  // namespace

SALVO_LUA_MODULE(engine_fx) {
    BindRenderers();
    BindParticleSystem();
    BindRendering();
    BindSkeleton();
}
