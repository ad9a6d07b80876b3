#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/component_registry.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <rapidjson/document.h>

namespace engine {

namespace {

// The shortest cycle: a looping system of zero duration would never end a frame.
constexpr float kMinDuration = 0.05f;
constexpr float kMaxCyclesPerStep = 4096;

// Systems of the active descendants of `go`, depth first, without a list (this
// runs for every effect spawned, which must not allocate).
template <class Fn>
void WalkChildren(GameObject& go, Fn& fn) {
    Transform& t = go.transform();
    for (int32_t i = 0, n = t.childCount(); i < n; ++i) {
        GameObject* child = t.GetChild(i)->gameObject();
        // An inactive child hides its whole subtree; an active one without a system is still
        // searched below.
        if (!child || !child->activeInHierarchy()) continue;
        if (auto* ps = child->GetComponent<ParticleSystem>()) fn(*ps);
        WalkChildren(*child, fn);
    }
}

}  // namespace

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      main(o.main),
      emission(o.emission),
      shape(o.shape),
      colorOverLifetime(o.colorOverLifetime),
      sizeOverLifetime(o.sizeOverLifetime) {}

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
    fn(*this);
    if (withChildren && gameObject()) WalkChildren(*gameObject(), fn);
}

void ParticleSystem::Begin() {
    // Particles left from an earlier run are kept here; OnEnable clears them itself.
    state_ = State::Playing;
    emitting_ = true;
    delayLeft_ = std::max(main.startDelay, 0.0f);
    cycleTime_ = 0.0f;
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        // A system already playing is left alone, even one that has finished emitting and waits
        // for its last particles.
        if (ps.state_ == State::Paused) ps.state_ = State::Playing;
        else if (ps.state_ == State::Stopped) ps.Begin();
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& ps) {
        ps.state_ = State::Stopped;
        ps.emitting_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Emit(int32_t count) {
    // Works in any state, stopped included; past maxParticles, Add drops the rest.
    for (int32_t i = 0; i < count; ++i) Add(0.0f);
}

void ParticleSystem::Simulate(float seconds, bool withChildren) {
    // Written this way round so that NaN is refused as well.
    if (!(seconds > 0)) return;
    ForEach(withChildren, [seconds](ParticleSystem& ps) { ps.Advance(seconds); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    auto test = [&alive](const ParticleSystem& ps) {
        if (ps.state_ != State::Stopped || !ps.particles_.empty()) alive = true;
    };
    test(*this);
    if (withChildren && !alive && gameObject()) WalkChildren(*gameObject(), test);
    return alive;
}

bool ParticleSystem::isEmitting() const { return state_ == State::Playing && emitting_; }

std::vector<ParticleSystem*> ParticleSystem::subEmitters() const {
    std::vector<ParticleSystem*> out;
    auto collect = [&out](ParticleSystem& ps) { out.push_back(&ps); };
    if (gameObject()) WalkChildren(*gameObject(), collect);
    return out;
}

void ParticleSystem::OnEnable() {
    // Activation (also out of a pool) starts a system that plays on awake afresh.
    if (!main.playOnAwake) return;
    particles_.clear();
    Begin();
}

void ParticleSystem::Update() {
    if (state_ == State::Paused || (state_ == State::Stopped && particles_.empty())) return;
    const float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * main.simulationSpeed;
    if (dt > 0) Advance(dt);
}

bool ParticleSystem::Full() const { return int32_t(particles_.size()) >= std::max(main.maxParticles, 0); }

void ParticleSystem::Add(float age) {
    if (age >= main.startLifetime) return;
    if (Full()) return;
    particles_.push_back({age, births_++});
}

void ParticleSystem::EmissionModule::SetRateOverTime(float rate) {
    if (!std::isfinite(rate)) {
        Log::Error("[ParticleSystem] rateOverTime " + std::to_string(rate) + " is not a finite number; it stays " +
                   std::to_string(rateOverTime));
        return;
    }
    rateOverTime = rate;
}

void ParticleSystem::EmitOver(float from, float to, float ageAtTo) {
    if (!emission.enabled) return;
    const double rate = emission.rateOverTime;
    if (rate > 0 && std::isfinite(rate)) {
        // Particle i of a cycle is born at i / rate: counted from the cycle time, not
        // summed per frame, so the frame length changes nothing. Only those still alive
        // at `to` (from two before: Add drops the dead) and no more than there is room
        // for are visited, so a step costs at most maxParticles whatever the rate.
        constexpr double kSlack = 1e-4;
        const double end = std::ceil(double(to) * rate - kSlack);
        const double alive = std::floor((double(ageAtTo) + double(to) - double(main.startLifetime)) * rate) - 1;
        double first = std::ceil(double(from) * rate - kSlack);
        if (alive > first) first = alive;
        // Ages are floats: near the lifetime a few more than estimated may be dead.
        const size_t capacity = size_t(std::max(main.maxParticles, 0));
        const double tries = 2.0 * double(capacity) + 64;
        const double span = end - first;
        const int64_t count = span > 0 ? int64_t(std::min(span, tries)) : 0;
        for (int64_t k = 0; k < count && particles_.size() < capacity; ++k)
            Add(ageAtTo + std::max(to - float((first + double(k)) / rate), 0.0f));
    }
    for (const Burst& b : emission.bursts) {
        if (!(b.time >= from && b.time < to) || ageAtTo + (to - b.time) >= main.startLifetime) continue;
        for (int32_t k = 0; k < b.count && !Full(); ++k) Add(ageAtTo + (to - b.time));
    }
}

void ParticleSystem::Advance(float dt) {
    // Particles age first; those born in this step get their part of it.
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [life = main.startLifetime](const Particle& p) { return p.age >= life; });

    float left = dt;
    if (state_ == State::Playing && emitting_ && delayLeft_ > 0) {
        const float used = std::min(delayLeft_, left);
        delayLeft_ -= used;
        left -= used;
    }
    const float duration = std::isnan(main.duration) ? kMinDuration : std::max(main.duration, kMinDuration);
    // A long step of a looping system: cycles that end more than a lifetime before
    // its end leave nothing alive, so they are skipped instead of run one by one.
    if (main.loop && state_ == State::Playing && emitting_ && delayLeft_ <= 0) {
        const double idle =
            double(left) - double(duration - cycleTime_) - double(std::max(main.startLifetime, 0.0f)) - duration;
        if (idle > 0) left = float(double(left) - std::floor(idle / duration) * duration);
    }
    while (state_ == State::Playing && emitting_ && delayLeft_ <= 0 && left > 0) {
        // Still more cycles than kMaxCyclesPerStep (a lifetime of ages, a script's
        // simulation speed): only the last ones run, the earlier births would be
        // older than any effect's lifetime when the step ends.
        if (main.loop && cycleTime_ == 0.0f && left > kMaxCyclesPerStep * duration)
            left = std::fmod(left, duration) + (kMaxCyclesPerStep - 1) * duration;
        const float step = std::min(left, duration - cycleTime_);
        left -= step;
        EmitOver(cycleTime_, cycleTime_ + step, left);
        cycleTime_ += step;
        if (cycleTime_ >= duration - 1e-6f) {
            if (main.loop) {
                cycleTime_ = 0.0f;
            } else {
                cycleTime_ = duration;
                emitting_ = false;
            }
        }
    }
    if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

namespace {

void ReadParticleSystem(ParticleSystem& p, const rapidjson::Value& f) {
    auto& m = p.main;
    m.duration = json::Float(f, "duration", m.duration);
    m.loop = json::Bool(f, "loop", m.loop);
    m.startDelay = json::Float(f, "startDelay", m.startDelay);
    m.startLifetime = json::Float(f, "startLifetime", m.startLifetime);
    m.simulationSpeed = json::Float(f, "simulationSpeed", m.simulationSpeed);
    m.useUnscaledTime = json::Bool(f, "useUnscaledTime", m.useUnscaledTime);
    m.playOnAwake = json::Bool(f, "playOnAwake", m.playOnAwake);
    m.maxParticles = std::clamp(json::Int(f, "maxParticles", m.maxParticles), 0, 100000);
    m.startColor = json::Vec4(f, "startColor", m.startColor);
    m.startSize = json::Float(f, "startSize", m.startSize);
    m.startSpeed = json::Float(f, "startSpeed", m.startSpeed);
    m.gravityModifier = json::Float(f, "gravityModifier", m.gravityModifier);
    p.shape.angle = std::clamp(json::Float(f, "shapeAngle", p.shape.angle), 0.0f, 180.0f);
    p.shape.radius = std::max(json::Float(f, "shapeRadius", p.shape.radius), 0.0f);
    if (f.HasMember("colorOverLifetimeStart") || f.HasMember("colorOverLifetimeEnd")) {
        p.colorOverLifetime.enabled = true;
        p.colorOverLifetime.start = json::Vec4(f, "colorOverLifetimeStart", p.colorOverLifetime.start);
        p.colorOverLifetime.end = json::Vec4(f, "colorOverLifetimeEnd", p.colorOverLifetime.end);
    }
    if (f.HasMember("sizeOverLifetimeStart") || f.HasMember("sizeOverLifetimeEnd")) {
        p.sizeOverLifetime.enabled = true;
        p.sizeOverLifetime.start = json::Float(f, "sizeOverLifetimeStart", p.sizeOverLifetime.start);
        p.sizeOverLifetime.end = json::Float(f, "sizeOverLifetimeEnd", p.sizeOverLifetime.end);
    }
    p.emission.enabled = json::Bool(f, "emission", p.emission.enabled);
    p.emission.SetRateOverTime(json::Float(f, "rateOverTime", p.emission.rateOverTime));
    json::FieldAudit::Note(f, "bursts", json::FieldKind::Array);
    if (auto it = f.FindMember("bursts"); it != f.MemberEnd() && it->value.IsArray()) {
        p.emission.bursts.clear();
        for (const auto& b : it->value.GetArray()) {
            if (!b.IsObject() || p.emission.bursts.size() >= 64) continue;
            p.emission.bursts.push_back(
                {json::Float(b, "time", 0.0f), std::clamp(json::Int(b, "count", 1), 0, 100000)});
        }
    }
}

void ReadRenderer(Renderer& r, const rapidjson::Value& f) {
    r.SetSortingLayerName(json::String(f, "sortingLayerName", r.sortingLayerName()));
    r.SetSortingOrder(json::Int(f, "sortingOrder", r.sortingOrder()));
}

}  // namespace

void RegisterParticleSystem() {
    ComponentRegistry::Register<ParticleSystem>(
        "ParticleSystem", [](ParticleSystem& p, const rapidjson::Value& f, SceneReadContext&) { ReadParticleSystem(p, f); });
    ComponentRegistry::Register<ParticleSystemRenderer>(
        "ParticleSystemRenderer",
        [](ParticleSystemRenderer& r, const rapidjson::Value& f, SceneReadContext&) { ReadRenderer(r, f); });
}

}  // namespace engine
