#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

// A launch pad: a walker whose body enters its trigger is thrown forward and
// up by an impulse, (1100, 200, 0) unless the level sets another one. Every
// entry throws again.
class Tristana : public engine::Component {
  public:
    // World-space impulse on the walker's main body (N*s). The default was made
    // for far heavier walker bodies than ours: on a 3 kg body it is a throw of
    // 370 m/s, so the levels set their own.
    glm::vec3 impulse{1100.0f, 200.0f, 0.0f};

    void OnTriggerEnter(engine::Collider& other) override;
};
