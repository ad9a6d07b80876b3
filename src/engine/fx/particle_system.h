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
// Children: the particle systems of descendant objects are its sub-emitters;
// every operation with `withChildren` reaches them too (active ones only).
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/fx/renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer() = default;
    ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;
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
    int32_t particleCount() const { return static_cast<int32_t>(ages_.size()); }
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
    std::vector<float> ages_;  // seconds lived, one per particle
};

}  // namespace engine
