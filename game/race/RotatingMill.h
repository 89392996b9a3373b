#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

// A kinematic rotor: every physics step it turns its body by
// EulerAngleVelocity (degrees per second about x, y, z) times the step, in the
// body's own frame, as a physics move, so that walkers it touches are pushed.
class RotatingMill : public engine::Component {
  public:
    engine::Ref<engine::Rigidbody> rb;
    glm::vec3 EulerAngleVelocity{0.0f};

    void OnPhysicsStep() override;
};
