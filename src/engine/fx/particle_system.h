#pragma once
// A particle system, simulated headless: particles are counted with their ages
// (no positions), so timing, alive tests and stop/clear behave as they would on
// a device and stay deterministic.
//
// Timing: Play starts a cycle after `startDelay` seconds; it emits
// `rateOverTime` particles per second (born at 0, 1/rate, 2/rate ... of the
// cycle) plus its bursts for `duration` seconds,
// then starts the next cycle when `loop` is set, or stops emitting. A particle
// lives `startLifetime` seconds. The system advances in Update by the scaled
// frame time, or the unscaled one with `useUnscaledTime`, times `simulationSpeed`.
// A system with `playOnAwake` plays when it is enabled.
//
// Look: a particle's place, colour and size are worked out from its age and
// its birth number when a picture is drawn (Evaluate), so the simulation keeps
// nothing more than it did.
//
// Children: the particle systems of descendant objects are its sub-emitters;
// every operation with `withChildren` reaches them too (active ones only).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/fx/renderer.h"
#include "engine/texture.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer() = default;
    ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;

    // Each particle is a camera-facing quad of this picture; without one a quad of its colour.
    std::shared_ptr<Texture2D> texture;
};

enum class ParticleSystemStopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem final : public Component {
public:
    struct Burst {
        float time = 0.0f;  // seconds into the cycle
        int32_t count = 1;
    };
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        float startLifetime = 5.0f;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int32_t maxParticles = 1000;
        glm::vec4 startColor{1.0f};  // RGBA, 0..1
        float startSize = 1.0f;      // world units
        float startSpeed = 5.0f;     // world units per second
        float gravityModifier = 0.0f;
    };
    // Particles leave the emitter inside a cone around its forward axis.
    struct ShapeModule {
        float angle = 25.0f;  // degrees from the axis
        float radius = 0.0f;  // of the disc they start on
    };
    // The start colour and size are multiplied by these, from birth to death.
    struct ColorOverLifetimeModule {
        bool enabled = false;
        glm::vec4 start{1.0f};
        glm::vec4 end{1.0f};
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f;
        float end = 1.0f;
    };
    struct Particle {
        float age = 0.0f;     // seconds lived
        uint32_t serial = 0;  // birth number, which picks its direction
    };
    struct Look {
        glm::vec3 position{0.0f};  // world space
        glm::vec4 color{1.0f};
        float size = 1.0f;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<Burst> bursts;
        // A rate that is not a finite number is refused with one line (the rate stays).
        void SetRateOverTime(float rate);
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now.
    void Emit(int32_t count);
    // Advances by `seconds` as frames would (from the current state).
    void Simulate(float seconds, bool withChildren = true);

    // Playing, or particles remain (with children: in any of them).
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    // Playing and still inside an emitting cycle.
    bool isEmitting() const;
    int32_t particleCount() const { return static_cast<int32_t>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Where the particle is and how it looks now (the emitter's current placement).
    Look Evaluate(const Particle& particle) const;
    // Seconds into the current cycle (after the start delay).
    float time() const { return cycleTime_; }

    // The renderer on the same object, or null.
    ParticleSystemRenderer* renderer() const { return GetComponent<ParticleSystemRenderer>(); }
    // Descendant systems (active objects), depth first.
    std::vector<ParticleSystem*> subEmitters() const;

    void OnEnable() override;
    void Update() override;

private:
    enum class State { Stopped, Playing, Paused };
    void Advance(float dt);
    void Begin();
    // Emits what the cycle makes in [from, to) of cycle time; `to` is `ageAtTo` seconds ago.
    void EmitOver(float from, float to, float ageAtTo);
    bool Full() const;
    void Add(float age);
    template <class Fn>
    void ForEach(bool withChildren, Fn fn);

    State state_ = State::Stopped;
    bool emitting_ = false;
    float delayLeft_ = 0.0f;
    float cycleTime_ = 0.0f;
    std::vector<Particle> particles_;
    uint32_t births_ = 0;
};

}  // namespace engine
