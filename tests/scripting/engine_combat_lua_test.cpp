// Physics, particles, lines, audio and capture from scripts, under the names
// scripts use: out parameters as extra results, handles that watch.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "support/lua_test.h"

namespace {

// Chunks leave what they compute in Lua globals, since a local ends with its chunk and a later
// Eval could not reach it. The engine is reset on both sides of each test, so neither an earlier
// suite nor this one leaks objects into the next.
class CombatLuaTest : public testing_support::LuaTest {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // Comes after the reset, so nothing the reset does to time can replace this step length.
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    void TearDown() override { engine::Engine::Reset(); }
};

TEST_F(CombatLuaTest, RaycastAndLinecastGiveTheHitAsASecondResult) {
    // The box is 2 wide and centred at z 10, so its faces lie at z 9 and z 11. It sits on layer 8:
    // the first mask has bit 8 set and finds it, while 1 << 9 leaves it out.
    Run(R"(
        local target = GameObject("target")
        target.layer = 8
        target.transform.position = Vector3(0, 0, 10)
        local box = target:AddComponent("BoxCollider")
        box.size = Vector3(2, 2, 2)
        ok, hit = Physics.Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 100, LayerMask.GetMask("Default") | (1 << 8))
        okMissed = Physics.Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 100, 1 << 9)
        lineOk, lineHit = Physics.Linecast(Vector3(0, 0, 20), Vector3(0, 0, 0))
        all = Physics.RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1))
    )");
    EXPECT_TRUE(Eval<bool>("ok"));
    // The ray starts at z 0 and meets the near face, 10 - 1 = 9.
    EXPECT_NEAR(Eval<float>("hit.point.z"), 9.0f, 1e-3f);
    EXPECT_NEAR(Eval<float>("hit.normal.z"), -1.0f, 1e-2f);
    EXPECT_NEAR(Eval<float>("hit.distance"), 9.0f, 1e-3f);
    EXPECT_EQ(Eval<std::string>("hit.collider.gameObject.name"), "target");
    EXPECT_EQ(Eval<std::string>("hit.transform.name"), "target");
    EXPECT_FALSE(Eval<bool>("okMissed"));
    // The line runs backwards from z 20, so it enters through the far face, 10 + 1 = 11.
    EXPECT_NEAR(Eval<float>("lineHit.point.z"), 11.0f, 1e-3f);
    EXPECT_EQ(Eval<int>("#all"), 1);
    // A destroyed collider reads as null in a kept hit.
    Run("Object.DestroyImmediate(GameObject.Find('target'))");
    // Either form of null is accepted, a plain nil or a handle whose IsNull is true. No frame is
    // stepped in between, so the kept hit must notice the destruction at once.
    EXPECT_TRUE(Eval<bool>("hit.collider == nil or hit.collider:IsNull()"));
}

TEST_F(CombatLuaTest, RigidbodyImpulseAndTheLayerMatrix) {
    Run(R"(
        local ball = GameObject("ball")
        ball:AddComponent("SphereCollider")
        rb = ball:AddComponent("Rigidbody")
        rb.mass = 4
        rb.useGravity = false
        rb:AddForce(Vector3(8, 0, 0), ForceMode.Impulse)
        Physics.IgnoreLayerCollision(8, 9)
    )");
    // An impulse changes velocity by impulse / mass, 8 / 4 = 2, whatever the step length. No frame
    // runs before the read, so AddForce must apply it directly.
    EXPECT_NEAR(Eval<float>("rb.velocity.x"), 2.0f, 1e-4f);
    // The pair was set as (8, 9) and is asked as (9, 8): the matrix is symmetric.
    EXPECT_TRUE(Eval<bool>("Physics.GetIgnoreLayerCollision(9, 8)"));
    EXPECT_EQ(Eval<int>("ForceMode.Acceleration"), 5);
}

TEST_F(CombatLuaTest, ParticleSystemsAndLineRenderers) {
    // Stopping with a clear before the settings change means that Play starts with no particles
    // from the default setup.
    Run(R"(
        local go = GameObject("fx")
        ps = go:AddComponent("ParticleSystem")
        ps:Stop(true, ParticleSystemStopBehavior.StopEmittingAndClear)
        ps.loop = false
        ps.duration = 0.5
        ps.startLifetime = 0.2
        ps.useUnscaledTime = true
        ps:Play()
        line = go:AddComponent("LineRenderer")
        line.positionCount = 2
        line:SetPosition(0, Vector3(1, 2, 3))
        line.startWidth = 0.1
    )");
    EXPECT_TRUE(Eval<bool>("ps:IsAlive()"));
    EXPECT_TRUE(Eval<bool>("ps.isPlaying"));
    // Emission ends at 0.5 s and the last particle lives 0.2 s more, so all are gone by 0.7 s; ten
    // steps reach 1.0 s.
    for (int i = 0; i < 10; ++i) engine::Engine::Step(0.1f);
    EXPECT_FALSE(Eval<bool>("ps:IsAlive(true)"));
    // Line positions count from 0, unlike Lua's own sequences.
    EXPECT_FLOAT_EQ(Eval<float>("line:GetPosition(0).y"), 2.0f);
    EXPECT_EQ(Eval<int>("line.positionCount"), 2);
}

TEST_F(CombatLuaTest, AudioSourcesAndTheListener) {
    Run(R"(
        local clip = AudioClip.Create("beep", 4000, 1, 8000, false)
        local go = GameObject("sound")
        source = go:AddComponent("AudioSource")
        source.clip = clip
        source.loop = true
        source.volume = 0.5
        source:Play()
        AudioListener.pause = true
        len = clip.length
    )");
    // 4000 samples at 8000 a second last 0.5 s.
    EXPECT_FLOAT_EQ(Eval<float>("len"), 0.5f);
    // A listener pause holds the playback position but does not count as stopping the source.
    EXPECT_TRUE(Eval<bool>("source.isPlaying"));
    engine::Engine::Step(0.2f);
    EXPECT_FLOAT_EQ(Eval<float>("source.time"), 0.0f);
    Run("AudioListener.pause = false source.ignoreListenerPause = true");
    engine::Engine::Step(0.2f);
    // The paused step added nothing, so only the second 0.2 s shows. It is shorter than the 0.5 s
    // clip, so the loop has not wrapped yet.
    EXPECT_NEAR(Eval<float>("source.time"), 0.2f, 1e-3f);
    Run("source:Stop()");
    EXPECT_FALSE(Eval<bool>("source.isPlaying"));
}

TEST_F(CombatLuaTest, ScreenCaptureAndPng) {
    engine::Screen::SetResolution(8, 4);
    // ReadPixels takes its source from RenderTexture.active, so the target must be made active
    // after the render and before the read. The scene holds nothing but the camera, so each pixel
    // shows its red background.
    Run(R"(
        local cam = GameObject("Main Camera"):AddComponent("Camera")
        cam:SetBackgroundColor(1, 0, 0, 1)
        shot = ScreenCapture.CaptureScreenshotAsTexture()
        png = ImageConversion.EncodeToPNG(shot)
        local rt = RenderTexture(4, 4, 16)
        cam.targetTexture = rt
        cam:Render()
        RenderTexture.active = rt
        local t = Texture2D(4, 4)
        t:ReadPixels(0, 0, 4, 4, 0, 0)
        RenderTexture.active = nil
        r, g = t:GetPixel(1, 1)
    )");
    EXPECT_EQ(Eval<int>("shot.width"), 8);
    // A PNG starts with the byte 0x89 and then the letters; Lua strings count from 1, so the
    // letters are 2 to 4.
    EXPECT_EQ(Eval<std::string>("png:sub(2, 4)"), "PNG");
    EXPECT_FLOAT_EQ(Eval<float>("r"), 1.0f);
    EXPECT_FLOAT_EQ(Eval<float>("g"), 0.0f);
}

// Corners and sizes from scripts may lie anywhere: only the part inside the source
// and the texture is read, and a float past 32 bits is an error, not a cast.
TEST_F(CombatLuaTest, ReadPixelsTakesAnyRectangleAndRefusesOnesPast32Bits) {
    engine::Screen::SetResolution(8, 4);
    // The first rectangle ends at -2^30, left of the source, and the second starts at 2^31 - 128,
    // the largest float below 2^31: neither copies a pixel. The third copies a 2 x 2 block to (1,
    // 1), so (0, 0) keeps its zero green.
    Run(R"(
        local cam = GameObject("Main Camera"):AddComponent("Camera")
        cam:SetBackgroundColor(0, 1, 0, 1)
        t = Texture2D(4, 4)
        t:ReadPixels(-2^31, -2^31, 2^30, 2^30, 2^31 - 1, 2^31 - 1)
        t:ReadPixels(2^31 - 128, 0, 2^30, 4, -2^31, 0)
        t:ReadPixels(1, 1, 2, 2, 1, 1)
        _, g = t:GetPixel(1, 1)
        _, g0 = t:GetPixel(0, 0)
    )");
    EXPECT_FLOAT_EQ(Eval<float>("g"), 1.0f);
    EXPECT_FLOAT_EQ(Eval<float>("g0"), 0.0f);
    // Each rectangle has one bad number. 2^31 is one past the largest 32-bit integer, and 0/0 is
    // NaN, which compares false with both bounds and so slips through a test for too small or too
    // large.
    for (const char* rect : {"1e30, 0, 4, 4", "0, -1e30, 4, 4", "0, 0, 2^31, 4", "0, 0, 4, 0/0"}) {
        auto r = env.DoString(std::string("t:ReadPixels(") + rect + ", 0, 0)");
        EXPECT_FALSE(r.ok) << rect;
        EXPECT_NE(r.error.find("Texture2D.ReadPixels: the rectangle"), std::string::npos) << r.error;
    }
    auto big = env.DoString("Texture2D(1e5, 1)");
    EXPECT_NE(big.error.find("Texture2D.New: 100000 x 1 is over the largest side, 16384"), std::string::npos)
        << big.error;
    // 2^31 - 1 still fits 32 bits, so it is the size limit that refuses it and not the number's
    // conversion.
    auto target = env.DoString("RenderTexture(4, 2^31 - 1, 16)");
    EXPECT_NE(target.error.find("RenderTexture.New: 4 x 2147483647 is over the largest side"), std::string::npos)
        << target.error;
    // The limit is inclusive: 16384 itself is accepted.
    EXPECT_TRUE(env.DoString("assert(RenderTexture(16384, 1).width == 16384)").ok);
}

TEST_F(CombatLuaTest, RandomRangeByArgumentType) {
    Run("Random.InitState(3) i = Random.Range(0, 2) f = Random.Range(0.5, 0.75) v = Random.value");
    // With two integers the upper bound is left out, so Range(0, 2) gives 0 or 1; with floats both
    // ends may come up. The math.type checks tell the two forms apart.
    EXPECT_TRUE(Eval<bool>("math.type(i) == 'integer' and (i == 0 or i == 1)"));
    EXPECT_TRUE(Eval<bool>("math.type(f) == 'float' and f >= 0.5 and f <= 0.75"));
    EXPECT_TRUE(Eval<bool>("v >= 0 and v <= 1"));
}

}  // namespace
