// The scene pass: cameras drawing sprites, particles and line ribbons with SDL's
// software renderer; reference pictures of a combat-like view and of a camera
// target read back; depth order, alpha, projection, culling and viewports; the
// placeholder of a missing picture; gizmos.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/engine_fixture.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_renderer.h"
#include "engine/fx/trail_renderer.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/gizmos.h"
#include "engine/render/render_texture.h"
#include "engine/render/scene_drawing.h"
#include "engine/render/scene_pass.h"
#include "engine/render/scene_pictures.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "support/test_env.h"

namespace {

using engine::Camera;
using engine::Color32;
using engine::Texture2D;
namespace render = engine::render;

// The clear colour AddCamera uses unless a test hands it another. It is neither black nor grey, so
// a pixel left at the background cannot be taken for the black clear colour or for an untouched
// pixel.
constexpr glm::vec4 kNight{0.05f, 0.05f, 0.15f, 1.0f};
// kNight as the picture holds it, each channel times 255 and rounded: 0.05 gives 12.75, so 13, and
// 0.15 gives 38.25, so 38. The two must change together, because tests compare pixels with this
// one exactly.
constexpr Color32 kNight32{13, 13, 38, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

// The pixel at (x, y) counted from the top-left, as a picture is looked at.
Color32 At(const Texture2D& t, int x, int y) { return t.GetPixel(x, t.height() - 1 - y); }

// Each channel is judged by itself, alpha included, so a pixel may be off by the tolerance in all
// four and still pass.
bool Near(Color32 a, Color32 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// std::to_string writes a channel as a number; a byte put straight into a stream would come out as
// a character in the failure message.
std::string Text(Color32 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// With all four pixels alike, scaling, filtering or flipping the texture cannot change the drawn
// colour, which is why tests can ask for exact equality in the middle of a sprite.
std::shared_ptr<Texture2D> Solid(Color32 c) {
    auto t = std::make_shared<Texture2D>(2, 2);
    std::fill(t->Pixels().begin(), t->Pixels().end(), c);
    return t;
}

// Fixture that builds a small scene and draws it off-screen. The Add helpers hand back plain
// pointers to components that belong to their objects, so a pointer taken before root_.Clear()
// must not be used after it. Settings may be changed between adding a thing and calling Draw,
// which is how the tests vary a case.
class ScenePass : public engine_test::EngineTest {
protected:
    // The camera keeps its default rotation and looks along +z: a larger z is farther away, and
    // the tests put it at a negative z. SolidColor makes the background fill what nothing covers.
    // Tests that did not create the camera themselves fetch it back with Camera::main().
    Camera* AddCamera(const glm::vec3& position, glm::vec4 background = kNight, bool orthographic = false) {
        auto go = engine::GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition(position);
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = background;
        cam->clearFlags = Camera::ClearFlags::SolidColor;
        cam->orthographic = orthographic;
        return cam;
    }
    // The drawn colour is the texture's colour times the tint, so the white default leaves `color`
    // as it is and a tint alpha of 0.5 makes the sprite half see-through. The sprite starts in the
    // default sorting order, which leaves depth to decide what covers what.
    engine::SpriteRenderer* AddSprite(const glm::vec3& position, Color32 color, glm::vec2 size = {1, 1},
                                      glm::vec4 tint = glm::vec4(1.0f)) {
        auto go = engine::GameObject::Create("Sprite");
        go->transform().SetPosition(position);
        auto* s = go->AddComponent<engine::SpriteRenderer>();
        s->texture = Solid(color);
        s->size = size;
        s->color = tint;
        return s;
    }
    // The colours run along the ribbon from the first point to the last, so the order of `points`
    // decides which end gets `from`. One width serves both ends, which keeps the ribbon's edges
    // parallel on a straight line.
    engine::LineRenderer* AddLine(std::vector<glm::vec3> points, float width, glm::vec4 from, glm::vec4 to) {
        auto* l = engine::GameObject::Create("Line")->AddComponent<engine::LineRenderer>();
        l->SetPositions(std::move(points));
        l->startWidth = l->endWidth = width;
        l->startColor = from;
        l->endColor = to;
        return l;
    }
    // A burst rising from `position` and then aged, its particles spread over their lives.
    engine::ParticleSystem* AddSparks(const glm::vec3& position) {
        auto go = engine::GameObject::Create("Sparks");
        go->transform().SetPosition(position);
        go->transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));  // forward is up
        go->AddComponent<engine::ParticleSystemRenderer>();
        auto* ps = go->AddComponent<engine::ParticleSystem>();
        // Emission is meant to start with Play below, once all the settings are in place.
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 1.5f;
        ps->main.startSpeed = 3.0f;
        ps->main.startSize = 0.5f;
        ps->main.gravityModifier = 0.15f;
        ps->main.startColor = {1.0f, 0.9f, 0.3f, 1.0f};
        ps->shape.angle = 30.0f;
        ps->emission.rateOverTime = 40.0f;
        // Both curves multiply the start values over a particle's life: green goes from 0.9 to 0.9
        // * 0.2 = 0.18, alpha from 1 to 0, and the size from 0.5 to 0.5 * 0.3 = 0.15.
        // ParticlesFollowTheirAgeAndBirthNumber checks these very numbers, so a change here has to
        // be made there too.
        ps->colorOverLifetime = {true, glm::vec4(1.0f), glm::vec4(1.0f, 0.2f, 0.0f, 0.0f)};
        ps->sizeOverLifetime = {true, 1.0f, 0.3f};
        ps->Play();
        // 1.2 s at 40 a second gives about 48 particles, and since they live 1.5 s none has died
        // yet; their ages are spread between 0 and 1.2 s.
        ps->Simulate(1.2f);
        return ps;
    }
    // Draws one picture without stepping the engine, so two calls in a row show the same moment.
    // Each call gets a new surface, and what no camera covers therefore reads as Color32{}, not as
    // a remainder of the last picture. The gizmos come second because they belong on top of the
    // scene. The size should agree with the engine's screen where a test also asks the camera for
    // screen points.
    Texture2D Draw(int width, int height, render::DrawOptions options = {}) {
        scene_test::Offscreen screen(width, height);
        render::DrawSceneCameras(screen.renderer(), width, height, options);
        render::DrawGizmos(screen.renderer(), width, height, options);
        return screen.Read();
    }
    // The combat-like view of the reference pictures.
    void BuildCombatView() {
        // Measured from this camera at z = -10, the wall is 16 away, the green sprite 12, the
        // sparks 10 and the ribbon 9, so the four overlap in a known order. Two reference pictures
        // are drawn from this view, combat_view and camera_target; any change to it makes both of
        // them out of date.
        AddCamera({0, 0, -10});
        AddSprite({1.5f, 0.5f, 6}, kBlue, {6, 4});                      // far wall
        AddSprite({-1.5f, -0.5f, 2}, kGreen, {3, 3}, {1, 1, 1, 0.5f});  // near, see-through
        AddSparks({-2, -3, 0});
        AddLine({{-4, 2, -1}, {-1, 3, -1}, {1, 1, -1}, {4, 2.5f, -1}}, 0.3f, {1, 0, 0, 1}, {1, 1, 1, 1});
    }
};

TEST_F(ScenePass, CombatViewMatchesItsReferencePicture) {
    BuildCombatView();
    // The size is part of the reference: MatchesReference refuses a picture of other dimensions
    // before it looks at a pixel.
    const Texture2D picture = Draw(96, 64);
    EXPECT_TRUE(scene_test::MatchesReference(picture, "combat_view"));
}

TEST_F(ScenePass, CameraTargetReadBackThroughPixelReaderMatchesItsReferencePicture) {
    BuildCombatView();
    Camera* cam = Camera::main();
    auto target = std::make_shared<engine::RenderTexture>(48, 32, 16);
    cam->targetTexture = target;
    // No frame has been drawn in this test yet, and without this switch Render would only clear
    // the target, as CameraRenderDrawsTheSceneOnlyInARunThatDraws shows.
    render::SetSceneDrawing(true);
    cam->Render();
    // ReadPixels takes no source of its own; it reads from the active render texture. It is set
    // back to null afterwards so that later reads do not go to this target.
    engine::RenderTexture::SetActive(target);
    Texture2D read(48, 32);
    engine::PixelReader::ReadPixels(read, 0, 0, 48, 32);
    engine::RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(scene_test::MatchesReference(read, "camera_target"));
    // Guards the reference itself: had it been rewritten from an empty drawing, the comparison
    // above would still pass.
    EXPECT_NE(At(read, 0, 0), At(read, 24, 16));  // not one flat colour

    // The frame driver's path (a renderer of its own, a target texture) gives the same pixels.
    const Texture2D first = target->colorBuffer();
    // Wiped first, so that pixels left over from cam->Render() cannot pass for the second drawing.
    std::fill(target->colorBuffer().Pixels().begin(), target->colorBuffer().Pixels().end(), Color32{});
    // At 8 x 8 this screen is deliberately unlike the 48 x 32 target: the picture has to follow
    // the target's size, not the renderer's.
    scene_test::Offscreen screen(8, 8);
    render::RenderCameraTargets(screen.renderer(), {});
    EXPECT_EQ(target->colorBuffer().Pixels(), first.Pixels());
}

// The order of the steps matters. The first Render needs scene drawing still off and may only
// clear; Draw then switches it on as a side effect, and the same Render call on the same target
// now shows the scene.
TEST_F(ScenePass, CameraRenderDrawsTheSceneOnlyInARunThatDraws) {
    BuildCombatView();
    Camera* cam = Camera::main();
    auto target = std::make_shared<engine::RenderTexture>(16, 8);
    cam->targetTexture = target;
    cam->Render();
    // ASSERT stops at the first wrong pixel, where EXPECT could report all 128 of them.
    for (const Color32& c : target->colorBuffer().Pixels()) ASSERT_EQ(c, kNight32);
    EXPECT_FALSE(render::SceneDrawingOn());
    // Without a target the camera draws to the screen, so that Draw really draws a frame with it.
    cam->targetTexture = nullptr;
    Draw(16, 8);  // the run's first frame drawn
    EXPECT_TRUE(render::SceneDrawingOn());
    cam->targetTexture = target;
    cam->Render();
    // Of the 16 * 8 = 128 pixels at least one must differ from the background; what the scene
    // looks like is left to the reference pictures.
    EXPECT_NE(std::count(target->colorBuffer().Pixels().begin(), target->colorBuffer().Pixels().end(), kNight32),
              16 * 8);
}

TEST_F(ScenePass, NearerThingsCoverFartherOnesUnlessSortingOrderSaysOtherwise) {
    struct Case {
        const char* name;
        bool nearFirst;  // added to the scene before the far one
        int32_t nearOrder, farOrder;
        Color32 expected;
    };
    // The first two cases differ only in the order of adding, so a renderer that went by insertion
    // order would fail one of them. The third keeps the depths and raises the far sprite's order
    // to 1, which must win over being nearer.
    const Case cases[] = {
        {"near added first", true, 0, 0, kRed},
        {"near added last", false, 0, 0, kRed},
        {"far has the higher sorting order", true, 0, 1, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene; otherwise the sprites and cameras of the case
        // before would be drawn as well.
        root_.Clear();
        AddCamera({0, 0, -5});
        engine::SpriteRenderer *nearSprite = nullptr, *farSprite = nullptr;
        if (c.nearFirst) nearSprite = AddSprite({0, 0, 0}, kRed, {2, 2});
        farSprite = AddSprite({0, 0, 3}, kBlue, {20, 20});
        if (!c.nearFirst) nearSprite = AddSprite({0, 0, 0}, kRed, {2, 2});
        nearSprite->SetSortingOrder(c.nearOrder);
        farSprite->SetSortingOrder(c.farOrder);
        const Texture2D picture = Draw(32, 32);
        EXPECT_EQ(At(picture, 16, 16), c.expected) << Text(At(picture, 16, 16));
        EXPECT_EQ(At(picture, 16, 2), kBlue);  // only the far one reaches out there
    }
}

TEST_F(ScenePass, SeeThroughColourBlendsOverWhatIsBehind) {
    AddCamera({0, 0, -5});
    AddSprite({0, 0, 3}, kRed, {10, 10});
    AddSprite({0, 0, 0}, kGreen, {1, 1}, {1, 1, 1, 0.5f});  // tint alpha
    const Texture2D picture = Draw(32, 32);
    // Half of green over half of red is (127.5, 127.5, 0). A tolerance of 3 lets either channel be
    // rounded up or down, while the alpha stays full because the red beneath is opaque.
    EXPECT_TRUE(Near(At(picture, 16, 16), {127, 128, 0, 255}, 3)) << Text(At(picture, 16, 16));
    EXPECT_EQ(At(picture, 2, 2), kRed);
}

// Takes the camera's own projection as the yardstick: WorldToScreenPoint says where a point should
// be, and the drawn picture must have the sprite at that pixel. A mistake made in only one of the
// two, such as another field of view or a turned axis, shows up as background there.
TEST_F(ScenePass, ThingsAppearWhereTheCameraProjectsThem) {
    struct Case {
        const char* name;
        bool orthographic;
        glm::vec3 cameraPosition;
        glm::vec3 cameraEuler;
        glm::vec3 point;
    };
    const Case cases[] = {
        {"perspective, up and right", false, {0, 0, -10}, {0, 0, 0}, {2.5f, 1.5f, 0}},
        {"perspective, down and left, farther", false, {0, 0, -10}, {0, 0, 0}, {-4, -2, 8}},
        {"perspective, turned camera", false, {0, 0, -10}, {0, 15, 0}, {3, 1, 2}},
        {"orthographic", true, {0, 0, -10}, {0, 0, 0}, {-3, 2, 5}},
    };
    engine::Screen::SetResolution(80, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root_.Clear();
        // Must be the size given to Draw below, or the projected point would refer to a screen
        // other than the picture.
        engine::Screen::SetResolution(80, 60);
        Camera* cam = AddCamera(c.cameraPosition, kNight, c.orthographic);
        cam->transform()->SetEulerAngles(c.cameraEuler);
        AddSprite(c.point, kGreen, {0.8f, 0.8f});  // a few pixels across
        const glm::vec3 screen = cam->WorldToScreenPoint(c.point);
        // Screen points count y from the bottom, At from the top, hence 60 - y. A point at y =
        // 45.3 is 14.7 from the top and so lies in row 14; floor picks the pixel that contains the
        // point.
        const int x = int(std::floor(screen.x)), yFromTop = int(std::floor(60.0f - screen.y));
        const Texture2D picture = Draw(80, 60);
        EXPECT_EQ(At(picture, x, yFromTop), kGreen) << "at " << x << ", " << yFromTop;
        // Its mirror images (a flipped axis) show the background.
        EXPECT_EQ(At(picture, 79 - x, yFromTop), kNight32);
        EXPECT_EQ(At(picture, x, 59 - yFromTop), kNight32);
    }
}

TEST_F(ScenePass, CullingMaskLeavesOutLayersAndTheRectPlacesThePicture) {
    Camera* cam = AddCamera({0, 0, -5}, {1, 0, 0, 1});
    auto* hidden = AddSprite({0, 0, 0}, kGreen, {20, 20});
    hidden->gameObject()->SetLayer(5);
    // The mask has one bit for each layer. ~(1 << 5) has all bits set but bit 5, so only the
    // sprite's layer drops out; the -1 further down has all of them set and brings it back.
    cam->cullingMask = ~(1 << 5);
    // The rect is x, y, width and height as fractions of the screen. On a picture 40 wide it
    // covers columns 20 to 39, so column 30 is inside it and column 10 outside.
    cam->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half
    const Texture2D picture = Draw(40, 20);
    EXPECT_EQ(At(picture, 30, 10), kRed);       // the camera's clear colour, the sprite culled
    EXPECT_EQ(At(picture, 10, 10), Color32{});  // left half untouched
    cam->cullingMask = -1;
    const Texture2D shown = Draw(40, 20);
    EXPECT_EQ(At(shown, 30, 10), kGreen);
    EXPECT_EQ(At(shown, 10, 10), Color32{});  // the sprite stays inside the camera's rect
}

// Cameras are drawn from the lowest depth to the highest, each clearing its own rect first. At
// depths 0 and 1 the full-screen red comes first and blue then takes columns 0 to 9 of the 20.
// With `back` at 2 its red clear covers the blue half again.
TEST_F(ScenePass, CamerasDrawInDepthOrder) {
    Camera* back = AddCamera({0, 0, -5}, {1, 0, 0, 1});
    Camera* front = AddCamera({0, 0, -5}, {0, 0, 1, 1});
    front->rect = {0.0f, 0.0f, 0.5f, 1.0f};
    // The depths, not the order in which the cameras were added, are what the test relies on.
    back->depth = 0;
    front->depth = 1;
    Texture2D picture = Draw(20, 10);
    EXPECT_EQ(At(picture, 2, 5), kBlue);
    EXPECT_EQ(At(picture, 17, 5), kRed);
    back->depth = 2;  // now the full-screen one draws last, over the other
    picture = Draw(20, 10);
    EXPECT_EQ(At(picture, 2, 5), kRed);
}

TEST_F(ScenePass, LineRibbonIsAsWideAsItsWidthAndBlendsItsColours) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0, 1}, true);
    // orthographicSize is half the visible height, so 5 shows 10 units.
    cam->orthographicSize = 5.0f;  // 100 pixels high: 10 pixels a unit
    AddLine({{-4, 0, 0}, {4, 0, 0}}, 1.0f, {1, 0, 0, 1}, {0, 0, 1, 1});
    const Texture2D picture = Draw(100, 100);
    int covered = 0;
    // Counts the covered pixels of one column; the comparison adds 1 for each pixel that is not
    // background. A ribbon 1 unit wide should cover 10, and the margin of 1 allows for an edge
    // that falls on a pixel's border.
    for (int y = 0; y < 100; ++y) covered += At(picture, 50, y) != Color32::Black();
    EXPECT_NEAR(covered, 10, 1);
    // Column 12 is about x = -3.8, some 2.5 % of the way along the 8 units, so red is near 249 and
    // blue near 6. Column 88 is its mirror at the other end. The limits of 200 and 55 leave room
    // for rounding but not for swapped ends.
    const Color32 left = At(picture, 12, 50), right = At(picture, 88, 50);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 55);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 55);
}

TEST_F(ScenePass, TrailFollowsItsObjectAndFadesWithTime) {
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0, 1}, true);
    cam->orthographicSize = 5.0f;  // 10 pixels a unit on 100 x 100
    auto go = engine::GameObject::Create("Shot");
    go->transform().SetPosition({-4, 0, 0});
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->time = 0.5f;
    trail->startWidth = trail->endWidth = 1.0f;
    trail->startColor = trail->endColor = {0, 1, 0, 1};
    // Half the distance covered in a frame, so each step is long enough to leave a point.
    trail->minVertexDistance = 0.5f;
    // The point at x = 3 has age 0 after the last frame, the one at x = -1 has 0.4 s, and the one
    // at x = -2 has reached 0.5 s and is gone. That leaves five, with the oldest at the front.
    for (int i = 0; i < 8; ++i) {  // 1 unit a frame, 0.1 s a frame
        go->transform().SetPosition({-4.0f + float(i), 0, 0});
        Frames(1, 0.1f);
    }
    // Points younger than half a second: the last five positions, x = -1 .. 3.
    ASSERT_EQ(trail->positionCount(), 5);
    EXPECT_EQ(trail->points().front().position, glm::vec3(-1, 0, 0));
    const Texture2D picture = Draw(100, 100);
    EXPECT_EQ(At(picture, 50 + 5, 50), kGreen);                // x = 0.5, inside the trail
    EXPECT_EQ(At(picture, 50 - 25, 50), Color32::Black());     // x = -2.5, forgotten
    EXPECT_EQ(At(picture, 50 + 5, 50 - 8), Color32::Black());  // outside its width
    // A pooled object's trail starts afresh.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(ScenePass, MissingSpritePictureDrawsAPlaceholderAndSaysSoOnce) {
    // Started before the first Draw, because the message comes while drawing.
    testing_support::LogCapture log;
    AddCamera({0, 0, -5});
    auto* s = AddSprite({0, 0, 0}, kGreen, {4, 4});
    // The name has to be set before drawing too, as the log line is looked up by it.
    s->texture = nullptr;
    s->gameObject()->SetName("Badge");
    const Texture2D first = Draw(32, 32);
    // The second picture is not looked at; it is there to give the message a chance to come twice.
    Draw(32, 32);
    const Color32 c = At(first, 16, 16);
    // The placeholder is a pattern of magenta and black, and the centre may fall on either.
    // Neither is the night background, so this still proves that something was drawn.
    EXPECT_TRUE(c == (Color32{255, 0, 255, 255}) || c == Color32::Black()) << Text(c);
    int magenta = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) magenta += At(first, x, y) == Color32{255, 0, 255, 255};
    // The window counted is 16 x 16 = 256 pixels; more than 40 magenta ones rule out a few stray
    // pixels without tying the test to the pattern's exact layout.
    EXPECT_GT(magenta, 40);
    EXPECT_EQ(log.Count("[SpriteRenderer] Badge"), 1);
}

// A particle is stored as an age and a birth number, and Evaluate works out its colour, size and
// position from these and the system's current settings. The test therefore makes up particles of
// its own and also changes a setting after the simulation.
TEST_F(ScenePass, ParticlesFollowTheirAgeAndBirthNumber) {
    auto* ps = AddSparks({0, 0, 0});
    ASSERT_GT(ps->particleCount(), 20);
    const auto& particles = ps->particles();
    // Age 0 and age 1.5, the full lifetime, are the two ends of the curves. The same birth number
    // keeps everything but the age equal.
    const engine::ParticleSystem::Particle young{0.0f, 7}, old{1.5f, 7};
    const auto born = ps->Evaluate(young), dying = ps->Evaluate(old);
    EXPECT_EQ(born.color, ps->main.startColor);
    EXPECT_NEAR(dying.color.a, 0.0f, 1e-5f);
    EXPECT_NEAR(dying.color.g, 0.9f * 0.2f, 1e-5f);
    EXPECT_NEAR(born.size, 0.5f, 1e-6f);
    EXPECT_NEAR(dying.size, 0.5f * 0.3f, 1e-6f);
    // At age 0 nothing has travelled yet, so the particle is at the emitter, here the origin.
    EXPECT_EQ(born.position, glm::vec3(0.0f));
    // The y of a unit vector is the cosine of its angle to world up, so staying within 30 degrees
    // means y of at least about 0.866.
    const float cosMax = std::cos(glm::radians(30.0f));
    // Without gravity the offset lies inside the cone around the emitter's forward (world up).
    ps->main.gravityModifier = 0.0f;
    for (const auto& p : particles) {
        // Asking twice must give the same place: the direction has to come from the birth number,
        // not from a fresh random draw.
        EXPECT_EQ(ps->Evaluate(p).position, ps->Evaluate(p).position);
        // A particle this young has hardly moved, and normalizing an offset of almost no length
        // gives no usable direction.
        if (p.age < 0.01f) continue;
        EXPECT_GE(glm::normalize(ps->Evaluate(p).position).y, cosMax - 1e-4f);
    }
    // Different birth numbers leave in different directions.
    EXPECT_NE(ps->Evaluate({1.0f, 1}).position, ps->Evaluate({1.0f, 2}).position);
}

TEST_F(ScenePass, GizmosDrawOnlyWhenAskedForWithTheSourcesOfEveryFloor) {
    // Asked before the test adds its own source, so "colliders" must be there already.
    const auto names = render::GizmoSourceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "colliders"), names.end());
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0, 1}, true);
    cam->orthographicSize = 5.0f;
    engine::GameObject::Create("Crate")->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 4});
    int screenRects = 0;
    render::AddGizmoSource("scene pass test", [&screenRects](render::GizmoCanvas& canvas) {
        // Counts the calls, which shows both that nothing is called with gizmos off and that one
        // drawn picture calls the source once.
        ++screenRects;
        canvas.SetColor({0, 0, 1, 1});
        canvas.ScreenRect({10, 10}, {20, 30});  // from the lower-left corner
    });
    const Texture2D plain = Draw(100, 100);
    EXPECT_EQ(screenRects, 0);
    for (const Color32& c : plain.Pixels()) ASSERT_EQ(c, Color32::Black());
    const Texture2D shown = Draw(100, 100, {.gizmos = true});
    // The lambda holds a reference to screenRects, which ends with this test, so null is put in
    // its place under the same name.
    render::AddGizmoSource("scene pass test", nullptr);
    EXPECT_EQ(screenRects, 1);
    // The box's front face: 4 units at 10 pixels a unit around the centre.
    EXPECT_GT(At(shown, 50, 30).g, 200);
    // The box spans 40 pixels around the centre, so its outline has its left edge in column 30 and
    // its top edge in row 30.
    EXPECT_GT(At(shown, 30, 50).g, 200);
    // Only edges are drawn, and under an orthographic camera the front and back faces share one
    // outline, so the middle stays empty.
    EXPECT_EQ(At(shown, 50, 50), Color32::Black());
    EXPECT_EQ(At(shown, 10, 99 - 20), kBlue);  // the left edge of the rectangle, y turned over
}

TEST_F(ScenePass, SceneFilesSetWhatIsDrawnAndCopiesKeepIt) {
    // Some fields are given so that the loader has to do more than copy them. A shapeAngle of 200
    // is out of range, and the lifetime curves have just one end set, which must switch them on
    // and leave the other end at its default.
    auto* scene = engine::SceneManager::LoadSceneFromText("Drawn", R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera", "fields": {
        "orthographic": true, "orthographicSize": 5, "clearFlags": 2, "backgroundColor": [0, 0, 0, 1],
        "cullingMask": 1, "rect": [0, 0, 0.5, 1]}}]},
      {"name": "Badge", "components": [{"type": "SpriteRenderer", "fields": {
        "color": [0, 0, 1, 1], "size": [2, 2], "flipX": true, "sortingOrder": 3}}]},
      {"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {
        "startColor": [1, 0, 0, 1], "startSize": 0.5, "startSpeed": 2, "gravityModifier": 1,
        "shapeAngle": 200, "shapeRadius": 0.5, "colorOverLifetimeEnd": [1, 1, 1, 0], "sizeOverLifetimeStart": 2}}]},
      {"name": "Trail", "components": [{"type": "LineRenderer", "fields": {
        "startColor": [1, 0, 0, 1], "endColor": [0, 1, 0, 0.5]}}]}]})");
    ASSERT_NE(scene, nullptr);
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->cullingMask, 1);
    EXPECT_EQ(cam->rect, glm::vec4(0, 0, 0.5f, 1));
    const auto* badge = engine::GameObject::Find("Badge")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(badge->color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(badge->size, glm::vec2(2, 2));
    EXPECT_TRUE(badge->flipX);
    EXPECT_EQ(badge->sortingOrder(), 3);
    const auto* trail = engine::GameObject::Find("Trail")->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(trail->endColor, glm::vec4(0, 1, 0, 0.5f));

    auto* sparks = engine::GameObject::Find("Sparks")->GetComponent<engine::ParticleSystem>();
    auto copy = engine::Instantiate(sparks->gameObject());
    // The same checks run on the loaded system and on its copy, so a field that Instantiate failed
    // to carry over fails here.
    for (const auto* ps : {sparks, copy->GetComponent<engine::ParticleSystem>()}) {
        EXPECT_EQ(ps->main.startColor, glm::vec4(1, 0, 0, 1));
        EXPECT_EQ(ps->main.startSize, 0.5f);
        EXPECT_EQ(ps->main.startSpeed, 2.0f);
        EXPECT_EQ(ps->main.gravityModifier, 1.0f);
        EXPECT_EQ(ps->shape.angle, 180.0f);  // clamped
        EXPECT_EQ(ps->shape.radius, 0.5f);
        EXPECT_TRUE(ps->colorOverLifetime.enabled);
        // Only the end colour is in the file; the start stays at white, which leaves startColor
        // unchanged at birth.
        EXPECT_EQ(ps->colorOverLifetime.start, glm::vec4(1.0f));
        EXPECT_EQ(ps->colorOverLifetime.end, glm::vec4(1, 1, 1, 0));
        EXPECT_TRUE(ps->sizeOverLifetime.enabled);
        EXPECT_EQ(ps->sizeOverLifetime.start, 2.0f);
    }

    // Drawn into the left half only: the sprite without a picture as the placeholder tinted blue.
    testing_support::LogCapture log;
    const Texture2D picture = Draw(40, 20);
    int blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) blue += At(picture, x, y) == kBlue;
    // Magenta times the blue tint is (0, 0, 255), exactly kBlue, while the black parts stay black.
    // The sprite is 2 units wide at 2 pixels a unit, so about 4 x 4 pixels, and only some of them
    // are blue; hence the low limit.
    EXPECT_GT(blue, 2);
    EXPECT_EQ(At(picture, 1, 1), Color32::Black());  // the clear colour
    EXPECT_EQ(At(picture, 30, 10), Color32{});       // beyond the camera's rect
    EXPECT_EQ(log.Count("[SpriteRenderer] Badge"), 1);
}

}  // namespace
