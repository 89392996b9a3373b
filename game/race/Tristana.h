#pragma once

#include "engine/core/Component.h"

// A launch pad: a walker whose body enters its trigger is thrown forward and
// up by an impulse of (1100, 200, 0).
class Tristana : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
};
