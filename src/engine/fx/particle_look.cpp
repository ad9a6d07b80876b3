// How a particle looks when a picture is drawn: worked out from its age and its
// birth number alone, so the headless simulation stores nothing for it and two
// runs draw the same particles in the same places.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/fx/particle_system.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Three independent numbers in [0, 1) from the birth number (SplitMix64 steps).
struct Draws {
    float a, b, c;
};
Draws DrawsOf(uint32_t serial) {
    uint64_t z = uint64_t(serial) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    auto next = [&z] {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        return float(x >> 40) / float(1u << 24);
    };
    const float a = next(), b = next(), c = next();
    return {a, b, c};
}

}  // namespace

ParticleSystem::Look ParticleSystem::Evaluate(const Particle& particle) const {
    Look look;
    const Draws d = DrawsOf(particle.serial);
    // Uniform over the cone's cap, and over the start disc.
    const float cosMax = std::cos(glm::radians(std::clamp(shape.angle, 0.0f, 180.0f)));
    const float cosTheta = 1.0f - d.a * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = glm::two_pi<float>() * d.b;
    const glm::vec3 direction(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    const glm::vec3 start = glm::vec3(std::cos(phi), std::sin(phi), 0.0f) * (shape.radius * std::sqrt(d.c));

    const float age = std::max(particle.age, 0.0f);
    glm::vec3 origin(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (const Transform* t = transform()) {
        origin = t->position();
        rotation = t->rotation();
    }
    look.position = origin + rotation * (start + direction * (main.startSpeed * age));
    look.position.y -= 0.5f * 9.81f * main.gravityModifier * age * age;

    const float life = main.startLifetime > 0 ? std::clamp(age / main.startLifetime, 0.0f, 1.0f) : 1.0f;
    look.color = main.startColor;
    if (colorOverLifetime.enabled) look.color *= glm::mix(colorOverLifetime.start, colorOverLifetime.end, life);
    look.size = main.startSize;
    if (sizeOverLifetime.enabled)
        look.size *= sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * life;
    return look;
}

}  // namespace engine
