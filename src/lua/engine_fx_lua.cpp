// Drawn things as scripts see them: Renderer, ParticleSystem (with its main and
// emission settings as properties), LineRenderer, SpriteRenderer, TrailRenderer, Camera, RenderTexture,
// Texture2D, ScreenCapture, ImageConversion and SkeletonDataAsset.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data_asset.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/renderer.h"
#include "engine/fx/sprite_renderer.h"
#include "engine/fx/trail_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "lua/lua_class.h"
#include "util/checked_cast.h"
#include "util/format.h"

namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;

// Textures scripts make keep to the devices' largest side.
void CheckSides(int32_t width, int32_t height) {
    // Each side is tested on its own, so one long side is enough to throw, however short the other
    // is. A side of exactly kMaxSide passes.
    if (width > engine::Texture2D::kMaxSide || height > engine::Texture2D::kMaxSide)
        throw std::length_error(std::to_string(width) + " x " + std::to_string(height) + " is over the largest side, " +
                                std::to_string(engine::Texture2D::kMaxSide));
}

// Registers Renderer first and then the types that name it as their base, which add only their own
// members to the shared sorting and visibility properties.
void BindRenderers() {
    using engine::LineRenderer;
    using engine::Renderer;
    // The sorting layer and order go through setters; isVisible has only a getter, so scripts can
    // ask but not decide.
    lua::Class<Renderer>("Renderer")
        .Base<engine::Component>()
        .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
        .Property("isVisible", &Renderer::isVisible);
    // Adds no members of its own; what a script can do with it comes from the Renderer base.
    lua::Class<engine::ParticleSystemRenderer>("ParticleSystemRenderer").Base<Renderer>();
    // Points are reached by index or replaced together through SetPositions, and positionCount is
    // written through its setter. Widths and flags are plain fields.
    lua::Class<LineRenderer>("LineRenderer")
        .Base<Renderer>()
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
        .Method("SetPosition", &LineRenderer::SetPosition, "index, position")
        .Method("GetPosition", &LineRenderer::GetPosition, "index")
        .Method("SetPositions", &LineRenderer::SetPositions, "positions")
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Method(
            "SetColors",
            [](LineRenderer& l, float r0, float g0, float b0, float a0, float r1, float g1, float b1, float a1) {
                // Colours travel as eight loose floats, the first four for the start and the last
                // four for the end. SetColors(1, 0, 0, 1, 1, 0, 0, 0) gives a line that is opaque
                // red at its start and has alpha 0 at its end.
                l.startColor = {r0, g0, b0, a0};
                l.endColor = {r1, g1, b1, a1};
            },
            "startR, startG, startB, startA, endR, endG, endB, endA");
    using engine::SpriteRenderer;
    // Sprite, texture, size and the flips are plain fields. Colour has no property here, so
    // scripts set it through SetColor and cannot read it back from this class.
    lua::Class<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("texture", &SpriteRenderer::texture)
        .Field("size", &SpriteRenderer::size)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Method(
            "SetColor",
            [](SpriteRenderer& s, float r, float g, float b, float a) {
                // Replaces all four channels at once; a script that wants to change only the alpha
                // must pass the other three again.
                s.color = {r, g, b, a};
            },
            "r, g, b, a");
}

// Flattens the nested settings for scripts: a script writes duration on the particle system
// itself, and the setter stores it in main.duration. A new main or emission setting needs its own
// getter and setter pair here.
void BindParticleSystem() {
    // Gives scripts the named values for the second argument of Stop. The names are what scripts
    // spell, so renaming one breaks the scripts that use it.
    lua::Enum<ParticleSystemStopBehavior>("ParticleSystemStopBehavior",
                                          {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
                                           {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
    // Play, Stop, Pause, Clear, Simulate and IsAlive are bound once per argument count, through
    // lambdas that leave the missing arguments to the C++ defaults; changing such a default
    // therefore changes what the short script calls do. The three-way Stop ends in the member
    // itself, which takes both values. Most main settings are written straight to their fields,
    // but emissionRate reads emission.rateOverTime and writes through SetRateOverTime, so keep
    // that setter when editing the pair.
    lua::Class<ParticleSystem>("ParticleSystem")
        .Base<engine::Component>()
        .Method("Play", [](ParticleSystem& p) { p.Play(); })
        .Method(
            "Play", [](ParticleSystem& p, bool withChildren) { p.Play(withChildren); }, "withChildren")
        .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
        .Method(
            "Stop", [](ParticleSystem& p, bool withChildren) { p.Stop(withChildren); }, "withChildren")
        .Method("Stop", &ParticleSystem::Stop, "withChildren, behavior")
        .Method("Pause", [](ParticleSystem& p) { p.Pause(); })
        .Method(
            "Pause", [](ParticleSystem& p, bool withChildren) { p.Pause(withChildren); }, "withChildren")
        .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
        .Method(
            "Clear", [](ParticleSystem& p, bool withChildren) { p.Clear(withChildren); }, "withChildren")
        .Method("Emit", &ParticleSystem::Emit, "count")
        .Method(
            "Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); }, "time")
        .Method(
            "Simulate", [](ParticleSystem& p, float t, bool withChildren) { p.Simulate(t, withChildren); },
            "time, withChildren")
        .Method("IsAlive", [](const ParticleSystem& p) { return p.IsAlive(); })
        .Method(
            "IsAlive", [](const ParticleSystem& p, bool withChildren) { return p.IsAlive(withChildren); },
            "withChildren")
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Property(
            "duration", [](const ParticleSystem& p) { return p.main.duration; },
            [](ParticleSystem& p, float v) { p.main.duration = v; })
        .Property(
            "loop", [](const ParticleSystem& p) { return p.main.loop; },
            [](ParticleSystem& p, bool v) { p.main.loop = v; })
        .Property(
            "startDelay", [](const ParticleSystem& p) { return p.main.startDelay; },
            [](ParticleSystem& p, float v) { p.main.startDelay = v; })
        .Property(
            "startLifetime", [](const ParticleSystem& p) { return p.main.startLifetime; },
            [](ParticleSystem& p, float v) { p.main.startLifetime = v; })
        .Property(
            "simulationSpeed", [](const ParticleSystem& p) { return p.main.simulationSpeed; },
            [](ParticleSystem& p, float v) { p.main.simulationSpeed = v; })
        .Property(
            "useUnscaledTime", [](const ParticleSystem& p) { return p.main.useUnscaledTime; },
            [](ParticleSystem& p, bool v) { p.main.useUnscaledTime = v; })
        .Property(
            "playOnAwake", [](const ParticleSystem& p) { return p.main.playOnAwake; },
            [](ParticleSystem& p, bool v) { p.main.playOnAwake = v; })
        .Property(
            "maxParticles", [](const ParticleSystem& p) { return p.main.maxParticles; },
            [](ParticleSystem& p, int32_t v) { p.main.maxParticles = v; })
        .Property(
            "emissionRate", [](const ParticleSystem& p) { return p.emission.rateOverTime; },
            [](ParticleSystem& p, float v) { p.emission.SetRateOverTime(v); })
        .Property("renderer", &ParticleSystem::renderer);
}

// Binds textures, render targets, cameras and the image encoders. Both kinds of texture that
// scripts can construct here pass through CheckSides first.
void BindRendering() {
    using engine::Camera;
    using engine::RenderTexture;
    using engine::Texture2D;
    // Scripts build a texture by size, fill it with ReadPixels, then read single pixels or encode
    // the whole image. Width and height have no setter, so another size means another texture.
    lua::Class<Texture2D>("Texture2D")
        .Factory(
            [](int32_t width, int32_t height) {
                // Runs before make_shared, so an oversized request throws without a texture being
                // constructed.
                CheckSides(width, height);
                // The shared pointer is the return value, so this function keeps no reference of
                // its own.
                return std::make_shared<Texture2D>(width, height);
            },
            "width, height")
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        // The rectangle's corner and size are floats (the engine's Rect), truncated to pixels.
        .Method(
            "ReadPixels",
            [](Texture2D& t, float x, float y, float w, float h, int32_t dx, int32_t dy) {
                // Truncation goes toward zero, so 10.9 becomes 10 and -0.5 becomes 0. Corner and
                // size are cut separately: x = 1.5 with width 2.5 gives 1 and 2, so the right edge
                // lies at 3, not at 4. NarrowTo then yields a value only if the result fits 32
                // bits.
                const auto px = util::NarrowTo<int32_t>(std::trunc(x)), py = util::NarrowTo<int32_t>(std::trunc(y)),
                           pw = util::NarrowTo<int32_t>(std::trunc(w)), ph = util::NarrowTo<int32_t>(std::trunc(h));
                // The test asks whether each conversion produced a value, not whether that value
                // is nonzero, so a corner at 0 passes. It must come before the dereferences below.
                // The message prints the floats as the script passed them, before truncation.
                if (!px || !py || !pw || !ph)
                    throw std::out_of_range("the rectangle (" + Format("{0}, {1}, {2}, {3}", x, y, w, h) +
                                            ") is beyond 32-bit pixel coordinates");
                // The texture is the destination: the first four numbers choose the source
                // rectangle, and destX and destY, already integers, say where it lands in the
                // texture.
                engine::PixelReader::ReadPixels(t, *px, *py, *pw, *ph, dx, dy);
            },
            "x, y, width, height, destX, destY")
        .Method(
            "GetPixel",
            [](const Texture2D& t, int x, int y) {
                auto c = t.GetPixel(x, y);
                // Scales channels from 0..255 to 0..1, the range SetColor and SetBackgroundColor
                // are written for: 255 becomes 1 and 51 becomes 0.2. The float divisor matters,
                // since integer division would turn everything below 255 into 0.
                return std::tuple(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            },
            "x, y")
        .Method("EncodeToPNG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToPNG(t); })
        .Method("EncodeToJPG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToJPG(t); })
        .Method(
            "EncodeToJPG", [](const Texture2D& t, int32_t q) { return engine::ImageConversion::EncodeToJPG(t, q); },
            "q");
    // Two factories differ only in the depth argument. Create, Release and IsCreated are exposed
    // beside them, so a script can drop and rebuild the target while keeping the object. The
    // active target is a static property, one for the class and not one per texture.
    lua::Class<RenderTexture>("RenderTexture")
        .Factory(
            [](int32_t width, int32_t height) {
                // The same limit as for Texture2D, again tested before construction.
                CheckSides(width, height);
                // Depth is left to the constructor's default here; the factory below passes the
                // script's value.
                return std::make_shared<RenderTexture>(width, height);
            },
            "width, height")
        .Factory(
            [](int32_t width, int32_t height, int32_t depth) {
                // Only width and height are measured against the limit; depth goes to the
                // constructor as given.
                CheckSides(width, height);
                return std::make_shared<RenderTexture>(width, height, depth);
            },
            "width, height, depth")
        .Property("width", &RenderTexture::width)
        .Property("height", &RenderTexture::height)
        .Property("depth", &RenderTexture::depth)
        .Method("Release", &RenderTexture::Release)
        .Method("Create", &RenderTexture::Create)
        .Method("IsCreated", &RenderTexture::IsCreated)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    // Projection settings are plain fields that take effect as stored, and main is a static getter
    // that scripts cannot assign. The background colour can be set through SetBackgroundColor but
    // has no property to read it.
    lua::Class<Camera>("Camera")
        .Base<engine::Component>()
        .StaticProperty("main", &Camera::main)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint, "screenPoint")
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint, "viewportPoint")
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint, "worldPoint")
        .Method(
            "ScreenPointToRay",
            [](const Camera& c, const glm::vec2& p) {
                // Ray gets no script class here, so its two parts are handed over as a pair: the
                // origin first, then the direction. Scripts depend on that order.
                const Camera::Ray r = c.ScreenPointToRay(p);
                return std::tuple(r.origin, r.direction);
            },
            "position")
        .Method("Render", &Camera::Render)
        .Method(
            "SetBackgroundColor",
            [](Camera& c, float r, float g, float b, float a) {
                // Overwrites the whole colour, alpha included; there is no short form that keeps
                // the old alpha.
                c.backgroundColor = {r, g, b, a};
            },
            "r, g, b, a");
    // The result is a texture object, so a script can pass it on to the encoders bound here.
    lua::Class<engine::ScreenCapture>("ScreenCapture")
        .Static("CaptureScreenshotAsTexture", &engine::ScreenCapture::CaptureScreenshotAsTexture);
    // The static spelling of the encoders that Texture2D also offers as methods; both forms call
    // the same functions. The JPG call without a quality needs a lambda so that the C++ default
    // applies, as a function pointer would demand both arguments.
    lua::Class<engine::ImageConversion>("ImageConversion")
        .Static(
            "EncodeToPNG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToPNG(t); }, "texture")
        .Static(
            "EncodeToJPG", [](const Texture2D& t) { return engine::ImageConversion::EncodeToJPG(t); }, "texture")
        .Static("EncodeToJPG", &engine::ImageConversion::EncodeToJPG, "texture, quality");
}

// Exposes animation queries only: there is no factory, so scripts get a skeleton asset from
// elsewhere and cannot build one here.
void BindSkeleton() {
    using engine::SkeletonDataAsset;
    // HasAnimation turns the pointer from FindAnimation into a plain yes or no, so scripts never
    // receive the animation itself. It lets them test a name before asking for its duration.
    lua::Class<SkeletonDataAsset>("SkeletonDataAsset")
        .Method("GetAnimationNames", &SkeletonDataAsset::AnimationNames)
        .Method("GetAnimationDuration", &SkeletonDataAsset::GetAnimationDuration, "name")
        .Method(
            "HasAnimation",
            [](const SkeletonDataAsset& s, const std::string& name) { return s.FindAnimation(name) != nullptr; },
            "name");
}

}  // namespace

// Runs the four groups in turn. A further Bind function has to be called from here, or its classes
// never reach the scripts.
SALVO_LUA_MODULE(engine_fx) {
    BindRenderers();
    BindParticleSystem();
    BindRendering();
    BindSkeleton();
}
