// What an effect plays: its particle systems and its sound.
#include "effects/effect.h"

void Effect::GatherParticles() {}
void Effect::SetParticlesUnscaled(bool) {}
void Effect::SetParticlesSorting(const std::string&, int32_t) {}
void Effect::Stop() {}
bool Effect::OneShotParticleSystemFinished() const { return true; }
bool Effect::HasSound() const { return false; }
void Effect::MakeSound() {}
void Effect::PlaySound() {}
bool Effect::SoundPlaying() const { return false; }
