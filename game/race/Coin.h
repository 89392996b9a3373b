#pragma once

#include "engine/core/Component.h"

// A coin on the course: spins about its own z axis (on real time, so it keeps
// spinning in the end-of-race photo) and is picked up by the player's walker.
class Coin : public engine::Component {
  public:
    float speed = 0;  // degrees per second

    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
