#pragma once

#include "engine/core/Component.h"

// A platform that bobs up and down for ever: up by upperLimit over 1 s, then
// down by lowerLimit over 1 s, each measured from where the platform is when
// that half starts (unequal limits make it drift). Runs on game time.
class HoveringPlatformController : public engine::Component {
  public:
    float upperLimit = 0;
    float lowerLimit = 0;
    float delay = 0;

    void OnFirstFrame() override;
};

// Starts the bobbing of a platform: after `delay` seconds of game time, or at
// once when the delay is 0. Shared with the spinning platform.
void StartBobbing(engine::Component& host, float upperLimit, float lowerLimit, float delay);
