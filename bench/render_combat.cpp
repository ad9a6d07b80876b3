// A combat frame drawn by the scene pass (5,000 particles in ten systems and 500
// line renderers, SDL's software renderer at 1920 x 1080) against a bare SDL
// loop that draws the same textured quads and ribbons from ready-made vertices.
// The goal is at most 1.3 times the bare loop.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "bench_main.h"
#include "engine/engine.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/scene_pass.h"
#include "engine/settings.h"
#include "engine/transform.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// These give up to 10 * 500 = 5,000 particles and 500 * 7 = 3,500 line segments, since 8 points
// make 7 segments.
constexpr int kSystems = 10, kParticlesEach = 500, kLines = 500, kLinePoints = 8;

class Target {
public:
    // The renderer is created on the surface, so surface_ must stay declared before renderer_:
    // members are initialised in the order of their declaration.
    Target()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    ~Target() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

std::shared_ptr<engine::Texture2D> Spark() {
    auto t = std::make_shared<engine::Texture2D>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Distance from the centre of the 16 x 16 image, where 1 is 8 pixels away. Pixel (7,
            // 7) gives about 0.09 and alpha 232; corner (0, 0) gives about 1.33, and the clamp to
            // zero keeps its alpha from going negative and wrapping in the byte.
            const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
            t->SetPixel(x, y, {255, 240, 200, uint8_t(std::lround(255.0f * std::max(0.0f, 1.0f - d)))});
        }
    return t;
}

// Both benchmarks build their scene here, and later find the objects by the names "Hit" and
// "Bullet" plus an index, so a changed name must be changed there too.
void BuildCombat() {
    engine::Engine::Reset();
    engine::Screen::SetResolution(kWidth, kHeight);
    auto cam = engine::GameObject::Create("Main Camera");
    // The bare benchmark gets its camera through Camera::main(), so the tag is needed there as
    // well.
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -20});
    cam->AddComponent<engine::Camera>()->clearFlags = engine::Camera::ClearFlags::SolidColor;
    const auto spark = Spark();
    for (int s = 0; s < kSystems; ++s) {
        auto go = engine::GameObject::Create("Hit" + std::to_string(s));
        // Five columns and two rows, each system one unit deeper than the last. System 7 lands at
        // (0, 2, 7), which is 27 units in front of the camera at z = -20.
        go->transform().SetPosition({float(s % 5) * 6.0f - 12.0f, float(s / 5) * 8.0f - 6.0f, float(s)});
        // This turns the local +Z axis to world +Y.
        go->transform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
        go->AddComponent<engine::ParticleSystemRenderer>()->texture = spark;
        auto* ps = go->AddComponent<engine::ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.maxParticles = kParticlesEach;
        ps->main.startLifetime = 1.0f;
        ps->main.startSpeed = 4.0f;
        ps->main.startSize = 0.4f;
        ps->shape.angle = 40.0f;
        // 600 particles a second with a life of one second would keep 600 alive, more than the cap
        // of 500, so the system fills up and stays about full.
        ps->emission.rateOverTime = float(kParticlesEach) * 1.2f;
        ps->colorOverLifetime = {true, glm::vec4(1.0f), glm::vec4(1.0f, 0.3f, 0.0f, 0.0f)};
        ps->Play();
        // Simulating past one full lifetime gives particles of mixed ages. Neither benchmark steps
        // the engine afterwards, so the scene stands still while it is timed.
        ps->Simulate(1.5f);
    }
    for (int l = 0; l < kLines; ++l) {
        auto* line = engine::GameObject::Create("Bullet" + std::to_string(l))->AddComponent<engine::LineRenderer>();
        std::vector<glm::vec3> points;
        const float y = float(l % 50) * 0.4f - 10.0f, x0 = float(l / 50) * 3.0f - 15.0f;
        for (int p = 0; p < kLinePoints; ++p)
            points.emplace_back(x0 + float(p) * 0.4f, y + std::sin(float(p + l)) * 0.3f, float(l % 7));
        line->SetPositions(points);
        line->startWidth = 0.12f;
        line->endWidth = 0.02f;
        line->startColor = {1.0f, 0.8f, 0.2f, 1.0f};
        line->endColor = {1.0f, 0.2f, 0.1f, 0.0f};
    }
}

void BM_RenderCombatFrame(benchmark::State& state) {
    BuildCombat();
    Target target;
    for (auto _ : state) {
        engine::render::DrawSceneCameras(target.renderer(), kWidth, kHeight, {});
        SDL_RenderFlush(target.renderer());
    }
    // Counted before the reset below drops the objects. The figure shows in the report whether the
    // scene really held the intended load.
    int particles = 0;
    for (int s = 0; s < kSystems; ++s)
        particles += engine::GameObject::Find("Hit" + std::to_string(s))
                         ->GetComponent<engine::ParticleSystem>()
                         ->particleCount();
    state.counters["particles"] = particles;
    state.counters["lines"] = kLines;
    engine::Engine::Reset();
}
BENCHMARK(BM_RenderCombatFrame)->Unit(benchmark::kMillisecond);

// The same picture's triangles, made once: what SDL itself costs for the frame.
void BM_RenderCombatFrameBareSdl(benchmark::State& state) {
    BuildCombat();
    const engine::Camera& cam = *engine::Camera::main();
    // Pixels covered by one world unit at depth 1; dividing by a point's depth gives its scale
    // there. With a 60 degree field of view this is about 935, so at depth 20 a particle of size
    // 0.4 is about 18.7 pixels wide.
    const float pixelsPerUnitAt1 = float(kHeight) / (2.0f * std::tan(glm::radians(cam.fieldOfView) * 0.5f));
    auto toPixels = [&cam](const glm::vec3& w) {
        const glm::vec3 s = cam.WorldToScreenPoint(w);
        // Screen points count y from the bottom and SDL from the top, so 1000 becomes 80. The
        // depth in z is passed through because the sizes below are divided by it.
        return glm::vec3(s.x, float(kHeight) - s.y, s.z);
    };
    const auto spark = Spark();
    // One list per system, since each system is drawn by its own textured call. The ribbons have
    // no texture and share a single list.
    std::vector<std::vector<SDL_Vertex>> quads(kSystems);
    std::vector<std::vector<int>> quadIndices(kSystems);
    for (int s = 0; s < kSystems; ++s) {
        const auto* ps = engine::GameObject::Find("Hit" + std::to_string(s))->GetComponent<engine::ParticleSystem>();
        for (const auto& p : ps->particles()) {
            const auto look = ps->Evaluate(p);
            const glm::vec3 c = toPixels(look.position);
            const float h = 0.5f * look.size * pixelsPerUnitAt1 / c.z;
            const SDL_Color col{uint8_t(look.color.r * 255), uint8_t(look.color.g * 255), uint8_t(look.color.b * 255),
                                uint8_t(look.color.a * 255)};
            // Indices count from the start of the system's list, so the base is read before the
            // four corners are added. The triangles 0, 1, 2 and 0, 2, 3 share the quad's diagonal.
            const int base = int(quads[size_t(s)].size());
            quads[size_t(s)].push_back({{c.x - h, c.y - h}, col, {0, 0}});
            quads[size_t(s)].push_back({{c.x + h, c.y - h}, col, {1, 0}});
            quads[size_t(s)].push_back({{c.x + h, c.y + h}, col, {1, 1}});
            quads[size_t(s)].push_back({{c.x - h, c.y + h}, col, {0, 1}});
            for (int k : {0, 1, 2, 0, 2, 3}) quadIndices[size_t(s)].push_back(base + k);
        }
    }
    std::vector<SDL_Vertex> ribbons;
    std::vector<int> ribbonIndices;
    for (int l = 0; l < kLines; ++l) {
        const auto* line = engine::GameObject::Find("Bullet" + std::to_string(l))->GetComponent<engine::LineRenderer>();
        const auto& pts = line->positions();
        // Writing the test as i + 1 keeps it right for an empty list, where size() - 1 would wrap
        // round to a huge number.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const glm::vec3 a = toPixels(pts[i]), b = toPixels(pts[i + 1]);
            const glm::vec2 d = glm::normalize(glm::vec2(b - a));
            // Width and colour follow the point's index, not the length travelled: segment 3 of 8
            // points runs from 3/7 to 4/7.
            const float ta = float(i) / float(pts.size() - 1), tb = float(i + 1) / float(pts.size() - 1);
            const float ha = 0.5f * line->WidthAt(ta) * pixelsPerUnitAt1 / a.z;
            const float hb = 0.5f * line->WidthAt(tb) * pixelsPerUnitAt1 / b.z;
            const glm::vec4 ca = line->ColorAt(ta) * 255.0f, cb = line->ColorAt(tb) * 255.0f;
            const SDL_Color sa{uint8_t(ca.r), uint8_t(ca.g), uint8_t(ca.b), uint8_t(ca.a)};
            const SDL_Color sb{uint8_t(cb.r), uint8_t(cb.g), uint8_t(cb.b), uint8_t(cb.a)};
            // The screen direction turned by a quarter: (1, 0) gives (0, 1). Half the width along
            // it to either side makes the ribbon's edges.
            const glm::vec2 n(-d.y, d.x);
            const int base = int(ribbons.size());
            // The corners go round the quad, both at a and then both at b, so the particles' index
            // pattern fits here too. Each segment has its own four corners, and texture
            // coordinates stay zero as no texture is bound.
            ribbons.push_back({{a.x + n.x * ha, a.y + n.y * ha}, sa, {0, 0}});
            ribbons.push_back({{a.x - n.x * ha, a.y - n.y * ha}, sa, {0, 0}});
            ribbons.push_back({{b.x - n.x * hb, b.y - n.y * hb}, sb, {0, 0}});
            ribbons.push_back({{b.x + n.x * hb, b.y + n.y * hb}, sb, {0, 0}});
            for (int k : {0, 1, 2, 0, 2, 3}) ribbonIndices.push_back(base + k);
        }
    }
    Target target;
    SDL_Renderer* r = target.renderer();
    for (auto _ : state) {
        // A texture made per frame, as the pass does (the engine's pixels may change between frames).
        SDL_Texture* texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 16, 16);
        SDL_UpdateTexture(texture, nullptr, spark->Pixels().data(), 16 * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // With blending off the fill replaces the previous frame, even though its alpha is 0.
        // Blending is turned on again before the transparent shapes.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 48, 77, 120, 0);
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        // Ribbons go first and particles over them; with blending, another order would give
        // another picture.
        SDL_RenderGeometry(r, nullptr, ribbons.data(), int(ribbons.size()), ribbonIndices.data(),
                           int(ribbonIndices.size()));
        for (int s = 0; s < kSystems; ++s)
            SDL_RenderGeometry(r, texture, quads[size_t(s)].data(), int(quads[size_t(s)].size()),
                               quadIndices[size_t(s)].data(), int(quadIndices[size_t(s)].size()));
        // Queued draws run here, inside the timed frame and while the texture they use still
        // exists.
        SDL_RenderFlush(r);
        SDL_DestroyTexture(texture);
    }
    // The camera reference and the scene's objects end here, so nothing may read them after this.
    engine::Engine::Reset();
}
BENCHMARK(BM_RenderCombatFrameBareSdl)->Unit(benchmark::kMillisecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
