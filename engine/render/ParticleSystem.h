#pragma once

#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// How one burst of particles looks and moves.
struct ParticleBurst {
    int count = 12;
    glm::vec4 colorA{1.0f};  // each particle takes a colour between these two
    glm::vec4 colorB{1.0f};
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float spread = 1.0f;  // 0: along direction only, 1: any direction of its half space
    float speedMin = 1.0f, speedMax = 3.0f;
    float sizeMin = 0.1f, sizeMax = 0.25f;
    float lifeMin = 0.4f, lifeMax = 0.8f;
    float gravity = -4.0f;      // world units per second squared along y
    float drag = 1.5f;          // fraction of the speed lost per second
    float grow = 1.0f;          // size at the end of life over size at its start
    bool unscaledTime = false;  // keeps moving while the game's time stands still
};

// Short-lived coloured flecks: puffs of dust, sparkles, confetti. Emit adds a burst at a world
// point; the particles move, slow down, fall, grow or shrink and fade out over their lives, and
// the renderer draws them as small squares facing the camera, blended over the scene. The
// system's own random source keeps the game's random draws untouched.
class ParticleSystem : public Component {
  public:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        glm::vec4 color;
        float size;
        float grow;
        float age;
        float life;
        float gravity;
        float drag;
        bool unscaled;
    };

    // At most this many live at once; the oldest make way.
    int maxParticles = 600;

    void Emit(const glm::vec3& at, const ParticleBurst& burst);
    // Moves every particle by dt (game time) or unscaledDt and drops the dead.
    void Advance(float dt, float unscaledDt);
    const std::vector<Particle>& particles() const { return particles_; }
    // A particle's colour and size at its age.
    static glm::vec4 ColorNow(const Particle& p);
    static float SizeNow(const Particle& p);

    void OnFrame() override;

  private:
    std::vector<Particle> particles_;
    std::minstd_rand random_{12345u};
};

}  // namespace engine
