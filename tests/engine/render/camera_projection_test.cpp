// Camera projections against hand-computed values: perspective and
// orthographic, placed and turned cameras, screens from device profiles.
// Conventions: screen points are pixels from the lower-left corner, z is the
// distance in front of the camera along its forward (+Z) axis; Euler angles in
// degrees, positive X pitches the view down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/device_screens.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/engine_fixture.h"

namespace {

using engine::Camera;

// tan(30 deg), cos(30 deg), 16/9: written out so the expected
// values below do not reuse the formulas under test.
constexpr float kTan30 = 0.57735027f;
constexpr float kCos30 = 0.86602540f;
constexpr float kWide = 1.77777778f;

void ExpectNear(const glm::vec3& got, const glm::vec3& want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what << " x";
    EXPECT_NEAR(got.y, want.y, tol) << what << " y";
    EXPECT_NEAR(got.z, want.z, tol) << what << " z";
}

struct CameraSetup {
    int32_t width = 1920, height = 1080;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};  // degrees
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
};

class CameraProjection : public engine_test::EngineTest {
protected:
    Camera* Make(const CameraSetup& s) {
        engine::Screen::SetResolution(s.width, s.height);
        auto go = engine::GameObject::Create("Camera");
        go->transform().SetPosition(s.position);
        go->transform().SetEulerAngles(s.euler);
        auto* cam = go->AddComponent<Camera>();
        cam->fieldOfView = s.fieldOfView;
        cam->orthographic = s.orthographic;
        cam->orthographicSize = s.orthographicSize;
        return cam;
    }
};

// A world point and where it must land on the screen.
struct ProjectionCase {
    std::string name;
    CameraSetup camera;
    glm::vec3 world;
    glm::vec3 screen;
};

std::vector<ProjectionCase> ProjectionCases() {
    const CameraSetup landscape60{};                                   // 1920x1080, fov 60, at the origin
    const CameraSetup wide90{1000, 500, {0, 0, 0}, {0, 0, 0}, 90.0f};  // aspect 2, half-height 1 at distance 1
    CameraSetup turned = wide90;  // forward +X, right -Z, up +Y
    turned.position = {10, 2, -5};
    turned.euler = {0, 90, 0};
    CameraSetup pitched = landscape60;  // 30 deg down: the top edge of the view is level
    pitched.position = {0, 10, 0};
    pitched.euler = {30, 0, 0};
    CameraSetup ortho{1000, 500, {1, 2, 3}, {0, 0, 0}, 60.0f, true, 5.0f};  // half extents 10 x 5
    CameraSetup orthoDown = ortho;  // looking straight down: right +X, up +Z
    orthoDown.position = {0, 20, 0};
    orthoDown.euler = {90, 0, 0};
    return {
        // On the axis: the screen centre, z the distance.
        {"axis", landscape60, {0, 0, 10}, {960, 540, 10}},
        {"axis near", landscape60, {0, 0, 0.3f}, {960, 540, 0.3f}},
        // The vertical field of view spans the screen height.
        {"top edge", landscape60, {0, 10 * kTan30, 10}, {960, 1080, 10}},
        {"bottom edge", landscape60, {0, -10 * kTan30, 10}, {960, 0, 10}},
        // The horizontal extent follows the aspect of the screen.
        {"right edge", landscape60, {10 * kTan30 * kWide, 0, 10}, {1920, 540, 10}},
        {"lower-left corner", landscape60, {-10 * kTan30 * kWide, -10 * kTan30, 10}, {0, 0, 10}},
        {"upper-right corner 90", wide90, {8, 4, 4}, {1000, 500, 4}},
        {"quarter 90", wide90, {-1, 0.5f, 1}, {250, 375, 1}},
        // Behind the camera: negative z, the point mirrored through the centre.
        {"behind on axis", landscape60, {0, 0, -5}, {960, 540, -5}},
        {"behind off axis", wide90, {2, 1, -4}, {375, 187.5f, -4}},
        // Moved and turned.
        {"turned axis", turned, {18, 2, -5}, {500, 250, 8}},
        {"turned right edge", turned, {18, 2, -21}, {1000, 250, 8}},
        {"turned upper-left", turned, {14, 6, 3}, {0, 500, 4}},
        {"turned behind", turned, {6, 2, -5}, {500, 250, -4}},
        {"pitched top edge", pitched, {0, 10, 20}, {960, 1080, 20 * kCos30}},
        {"pitched bottom edge on the ground", pitched, {0, 0, 10 * kTan30}, {960, 0, 10}},
        // Orthographic: no perspective divide.
        {"ortho axis", ortho, {1, 2, 10}, {500, 250, 7}},
        {"ortho corner", ortho, {11, 7, 7}, {1000, 500, 4}},
        {"ortho far corner", ortho, {-9, -3, 503}, {0, 0, 500}},
        {"ortho behind", ortho, {-4, 2, 1}, {250, 250, -2}},
        {"ortho down", orthoDown, {10, 0, 5}, {1000, 500, 20}},
        {"ortho down behind", orthoDown, {0, 25, 0}, {500, 250, -5}},
    };
}

TEST_F(CameraProjection, WorldToScreenPointMatchesHandComputedValues) {
    for (const auto& c : ProjectionCases()) {
        SCOPED_TRACE(c.name);
        const Camera* cam = Make(c.camera);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 2e-3f, "world to screen");
        // Not a behind-the-camera point: the inverse gives the world point back.
        if (c.screen.z > 0) ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 2e-4f * (1 + c.screen.z), "screen to world");
    }
}

TEST_F(CameraProjection, DeviceScreenSetsTheAspect) {
    // Pixel 7, portrait 1080x2400: aspect 0.45. At distance 20 with fov 60 the
    // half-height is 20 tan 30 = 11.5470054, the half-width 5.19615242.
    const auto* device = engine::DeviceScreens::Find("pixel-7");
    ASSERT_NE(device, nullptr);
    engine::DeviceScreens::Apply(*device);
    auto* cam = engine::GameObject::Create("Camera")->AddComponent<Camera>();
    EXPECT_NEAR(cam->aspect(), 0.45f, 1e-6f);
    ExpectNear(cam->WorldToScreenPoint({5.19615242f, 11.5470054f, 20}), {1080, 2400, 20}, 2e-3f, "corner");
    ExpectNear(cam->WorldToScreenPoint({-2.59807621f, 0, 20}), {270, 1200, 20}, 2e-3f, "quarter");
    ExpectNear(cam->ScreenToWorldPoint({0, 2400, 20}), {-5.19615242f, 11.5470054f, 20}, 1e-4f, "upper-left back");
    // Turning the device to landscape swaps the extents.
    engine::Screen::SetResolution(2400, 1080);
    ExpectNear(cam->WorldToScreenPoint({20 * kTan30 / 0.45f, 20 * kTan30, 20}), {2400, 1080, 20}, 2e-3f, "landscape corner");
}

// A screen point and the ray the camera casts through it.
struct RayCase {
    std::string name;
    CameraSetup camera;
    glm::vec2 screen;
    glm::vec3 origin;     // on the near plane (0.3)
    glm::vec3 direction;  // unit length
};

std::vector<RayCase> RayCases() {
    constexpr float r6 = 0.40824829f;  // 1 / sqrt(6)
    constexpr float r3 = 0.57735027f;  // 1 / sqrt(3)
    const CameraSetup wide90{1000, 500, {0, 0, 0}, {0, 0, 0}, 90.0f};
    CameraSetup turned = wide90;  // forward +X, right -Z, up +Y
    turned.position = {10, 2, -5};
    turned.euler = {0, 90, 0};
    const CameraSetup square90{800, 800, {0, 0, 0}, {0, 0, 0}, 90.0f};
    CameraSetup ortho{1000, 500, {1, 2, 3}, {0, 0, 0}, 60.0f, true, 5.0f};
    CameraSetup orthoTurned = ortho;
    orthoTurned.euler = {0, 90, 0};
    return {
        {"centre", wide90, {500, 250}, {0, 0, 0.3f}, {0, 0, 1}},
        {"lower-left corner", wide90, {0, 0}, {-0.6f, -0.3f, 0.3f}, {-2 * r6, -r6, r6}},
        {"upper-right corner", wide90, {1000, 500}, {0.6f, 0.3f, 0.3f}, {2 * r6, r6, r6}},
        {"square corner", square90, {800, 0}, {0.3f, -0.3f, 0.3f}, {r3, -r3, r3}},
        {"turned centre", turned, {500, 250}, {10.3f, 2, -5}, {1, 0, 0}},
        {"turned lower-left", turned, {0, 0}, {10.3f, 1.7f, -4.4f}, {r6, -r6, 2 * r6}},
        {"ortho centre", ortho, {500, 250}, {1, 2, 3.3f}, {0, 0, 1}},
        {"ortho corner", ortho, {0, 500}, {-9, 7, 3.3f}, {0, 0, 1}},
        {"ortho turned corner", orthoTurned, {1000, 0}, {1.3f, -3, -7}, {1, 0, 0}},
    };
}

TEST_F(CameraProjection, ScreenPointToRayStartsOnTheNearPlaneThroughTheFrustum) {
    for (const auto& c : RayCases()) {
        SCOPED_TRACE(c.name);
        const Camera* cam = Make(c.camera);
        const Camera::Ray ray = cam->ScreenPointToRay(c.screen);
        ExpectNear(ray.origin, c.origin, 1e-5f, "origin");
        ExpectNear(ray.direction, c.direction, 1e-5f, "direction");
        const Camera::Ray viewport =
            cam->ViewportPointToRay(c.screen / glm::vec2(float(c.camera.width), float(c.camera.height)));
        ExpectNear(viewport.origin, c.origin, 1e-5f, "viewport origin");
        ExpectNear(viewport.direction, c.direction, 1e-5f, "viewport direction");
    }
}

TEST_F(CameraProjection, RoundTripsForAMovedTurnedCamera) {
    engine::DeviceScreens::Apply(*engine::DeviceScreens::Find("pixel-7"));
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        auto go = engine::GameObject::Create("Camera");
        go->transform().SetPosition({3, -2, 7});
        go->transform().SetEulerAngles({20, -35, 10});
        auto* cam = go->AddComponent<Camera>();
        cam->fieldOfView = 50.0f;
        cam->orthographic = ortho;
        cam->orthographicSize = 12.0f;
        const glm::vec3 pos = go->transform().position();
        const glm::vec3 forward = go->transform().forward();
        const std::vector<glm::vec3> screens = {
            {0, 0, 0.3f}, {1080, 2400, 50}, {123.5f, 2000, 7.25f}, {540, 1200, 300}, {1000, 15, 1}};
        for (const glm::vec3& s : screens) {
            const glm::vec3 world = cam->ScreenToWorldPoint(s);
            // z is the distance along forward.
            EXPECT_NEAR(glm::dot(world - pos, forward), s.z, 1e-4f * (1 + s.z));
            ExpectNear(cam->WorldToScreenPoint(world), s, 2e-2f, "screen round trip");
            // The point lies on the ray through the same screen point.
            const Camera::Ray ray = cam->ScreenPointToRay(glm::vec2(s));
            const float along = glm::dot(world - ray.origin, ray.direction);
            ExpectNear(ray.origin + ray.direction * along, world, 1e-4f * (1 + s.z), "on the ray");
        }
        const std::vector<glm::vec3> worlds = {{-2, -5, 15}, {-10, -4, 20}, {0, 0, 12}, {-20, -10, 40}};
        for (const glm::vec3& w : worlds) {
            const glm::vec3 s = cam->WorldToScreenPoint(w);
            ASSERT_GT(s.z, 0.0f);
            ExpectNear(cam->ScreenToWorldPoint(s), w, 1e-3f, "world round trip");
        }
    }
}

TEST_F(CameraProjection, UsesTheWorldPlacementUnderAParent) {
    // The parent turns half a turn about Y: forward -Z, right -X.
    engine::Screen::SetResolution(1000, 500);
    auto parent = engine::GameObject::Create("Rig");
    parent->transform().SetPosition({0, 0, 10});
    parent->transform().SetEulerAngles({0, 180, 0});
    auto child = engine::GameObject::Create("Camera", &parent->transform());
    child->transform().SetLocalPosition({0, 1, 0});
    auto* cam = child->AddComponent<Camera>();
    cam->fieldOfView = 90.0f;
    ExpectNear(cam->WorldToScreenPoint({0, 1, 4}), {500, 250, 6}, 2e-3f, "axis");
    ExpectNear(cam->WorldToScreenPoint({-12, 7, 4}), {1000, 500, 6}, 2e-3f, "upper-right");
    ExpectNear(cam->WorldToScreenPoint({0, 1, 12}), {500, 250, -2}, 2e-3f, "behind");
    const Camera::Ray ray = cam->ScreenPointToRay({500, 250});
    ExpectNear(ray.direction, {0, 0, -1}, 1e-5f, "forward");
    ExpectNear(ray.origin, {0, 1, 9.7f}, 1e-5f, "near plane");
}

}  // namespace
