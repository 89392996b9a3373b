/*
 * Simulates particles on the CPU: Emit turns a burst into particles with random values, Advance
 * moves them and removes the expired, and ColorNow and SizeNow work out the look from age over
 * life.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace engine {

void ParticleSystem::Emit(const glm::vec3& at, const ParticleBurst& b) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto between = [&](float lo, float hi) { return lo + (hi - lo) * unit(random_); };
    const float len = glm::length(b.direction);
    const glm::vec3 dir = len > 1e-6f ? b.direction / len : glm::vec3(0, 1, 0);
    for (int i = 0; i < b.count; ++i) {
        // A direction in the cone around dir: a random one in its half space, pulled towards
        // dir by how little spread there is.
        glm::vec3 r(between(-1, 1), between(-1, 1), between(-1, 1));
        // Flipping keeps r on dir's side, so even a spread of 1 sends nothing backwards.
        if (glm::dot(r, dir) < 0.0f) r = -r;
        glm::vec3 d = glm::mix(dir, r, std::clamp(b.spread, 0.0f, 1.0f));
        const float dl = glm::length(d);
        d = dl > 1e-6f ? d / dl : dir;
        Particle p;
        p.position = at;
        p.velocity = d * between(b.speedMin, b.speedMax);
        p.color = glm::mix(b.colorA, b.colorB, unit(random_));
        p.size = between(b.sizeMin, b.sizeMax);
        p.grow = b.grow;
        p.age = 0.0f;
        // The minimum keeps the divisions by life in ColorNow and SizeNow valid.
        p.life = std::max(between(b.lifeMin, b.lifeMax), 0.01f);
        p.gravity = b.gravity;
        p.drag = b.drag;
        p.unscaled = b.unscaledTime;
        particles_.push_back(p);
    }
    const size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
    // New particles are at the back, so the oldest go first: 130 with a cap of 100 lose the front
    // 30.
    if (particles_.size() > cap)
        particles_.erase(particles_.begin(), particles_.end() - static_cast<std::ptrdiff_t>(cap));
}

void ParticleSystem::Advance(float dt, float unscaledDt) {
    for (Particle& p : particles_) {
        const float t = p.unscaled ? unscaledDt : dt;
        p.age += t;
        p.velocity.y += p.gravity * t;
        // Clamped so that strong drag stops a particle instead of reversing it: drag 5 over 0.25 s
        // would give -0.25.
        p.velocity *= std::max(0.0f, 1.0f - p.drag * t);
        p.position += p.velocity * t;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

glm::vec4 ParticleSystem::ColorNow(const Particle& p) {
    // At f = 0.75 the alpha is halved.
    const float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
    glm::vec4 c = p.color;
    // Full for the first half of its life, then fading out.
    c.a *= f < 0.5f ? 1.0f : 1.0f - (f - 0.5f) * 2.0f;
    return c;
}

float ParticleSystem::SizeNow(const Particle& p) {
    const float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
    // Grows linearly: size 0.2 with grow 3 is 0.4 at half its life.
    return p.size * (1.0f + (p.grow - 1.0f) * f);
}

void ParticleSystem::OnFrame() {
    Advance(static_cast<float>(Time::deltaTime()), static_cast<float>(Time::unscaledDeltaTime()));
}

}  // namespace engine
