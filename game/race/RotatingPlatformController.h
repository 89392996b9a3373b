#pragma once

#include "engine/core/Component.h"

// A platform that spins (about the world's vertical axis, or its own z axis)
// by direction x rotateSpeed degrees per second of game time, and bobs like
// the hovering platform when yoyo is set.
class RotatingPlatformController : public engine::Component {
  public:
    float upperLimit = 0;
    float lowerLimit = 0;
    float delay = 0;
    float rotateSpeed = 0;
    float direction = 0;
    bool yoyo = false;
    bool rotateHorizontal = false;

    void OnFirstFrame() override;
    void OnFrame() override;
};
