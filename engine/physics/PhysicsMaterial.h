#pragma once

namespace engine {

// How a surface grips and bounces. Two touching colliders combine their values
// by averaging them.
struct PhysicsMaterial {
    float friction = 0.6f;    // Coulomb friction coefficient
    float bounciness = 0.0f;  // 0 = no bounce, 1 = keeps all of its speed
};

}  // namespace engine
