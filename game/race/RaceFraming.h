#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class FollowCam;
class LevelManager;

// Frames the race from the camera's place on the rig (the rig itself follows the walker): a little
// higher and looking down a little more, so the lanes behind one another open up on the screen,
// and, once the race runs, eased a few units ahead of the walker in the race's direction so the
// player sees what comes. The end-of-race photo takes the camera over, and this stops for good.
class RaceFraming : public engine::Component {
  public:
    engine::Ref<FollowCam> follow;
    engine::Ref<LevelManager> level;
    glm::vec3 basePosition{0.0f};
    glm::vec3 baseRotation{0.0f};
    float lift = 3.0f;
    float extraPitch = 12.0f;
    float lookAhead = 2.5f;

    void OnAfterFrame() override;

  private:
    float ahead_ = 0.0f;
    bool done_ = false;
};
