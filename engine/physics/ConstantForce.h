#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

// Pushes the Rigidbody on the same object every physics step: `force` and
// `torque` in world space, `relativeForce` and `relativeTorque` in the body's
// own space. The values may be changed at any time.
class ConstantForce : public Component {
  public:
    glm::vec3 force{0.0f};
    glm::vec3 relativeForce{0.0f};
    glm::vec3 torque{0.0f};
    glm::vec3 relativeTorque{0.0f};

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace engine
