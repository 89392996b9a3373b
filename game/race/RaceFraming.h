#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class FollowCam;
class LevelManager;

// Frames the race from the camera's place on the rig (the rig itself follows the walker): a little
// higher and looking down a little more, so the lanes behind one another open up on the screen.
// From the moment the bots arrive to `openingSeconds` into the race the camera keeps every walker
// in the picture, so the player sees who they race against: it slides along the course towards
// the middle of the field and backs away as far as the field needs (up to `maxSlide` and
// `maxPullBack` units). After that it eases a few units ahead of the player's walker in the
// race's direction so the player sees what comes. It moves only the camera, never the rig nor
// anything in the race. The end-of-race photo takes the camera over, and this stops for good.
class RaceFraming : public engine::Component {
  public:
    engine::Ref<FollowCam> follow;
    engine::Ref<LevelManager> level;
    glm::vec3 basePosition{0.0f};
    glm::vec3 baseRotation{0.0f};
    float lift = 3.0f;
    float extraPitch = 12.0f;
    float lookAhead = 2.5f;
    float openingSeconds = 10.0f;
    float maxSlide = 4.0f;
    float maxPullBack = 8.0f;
    // Room kept round each walker's body at the picture's sides.
    float sideRoom = 1.2f;

    void OnAfterFrame() override;

    // Where the camera goes to keep walkers at `xs` (their world x) and `depths` (how far beyond
    // the camera's plane each stands) in a view reaching `halfWidth` units to each side per unit
    // of depth, with the rig at `rigX`: the slide along x and the pull back, each within its
    // limit.
    glm::vec2 OpeningShot(const float* xs, const float* depths, int count, float rigX,
                          float halfWidth) const;

  private:
    float ahead_ = 0.0f;
    float back_ = 0.0f;
    float raced_ = 0.0f;
    bool done_ = false;
};
