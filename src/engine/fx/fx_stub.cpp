// Placeholder bodies so the interface links.
#include "engine/fx/particle_system.h"

namespace engine {
// The settings are copied through main and emission; other members take their defaults.
ParticleSystem::ParticleSystem(const ParticleSystem& o) : Component(o), main(o.main), emission(o.emission) {}
void ParticleSystem::Play(bool) {}
void ParticleSystem::Stop(bool, ParticleSystemStopBehavior) {}
void ParticleSystem::Pause(bool) {}
void ParticleSystem::Clear(bool) {}
void ParticleSystem::Emit(int32_t) {}
void ParticleSystem::Simulate(float, bool) {}
// Reports the effect as over from the start, even after Play, so a caller waiting for it to end
// does not wait.
bool ParticleSystem::IsAlive(bool) const { return false; }
bool ParticleSystem::isEmitting() const { return false; }
std::vector<ParticleSystem*> ParticleSystem::subEmitters() const { return {}; }
void ParticleSystem::OnEnable() {}
void ParticleSystem::Update() {}
}  // namespace engine
