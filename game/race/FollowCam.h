#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/walker/WalkerRace.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// The level's camera rig: follows the player's walker along x and y, 3 units
// above its body, at the rig's own depth, and shakes briefly on request.
class FollowCam : public engine::Component, public WalkerCamera {
  public:
    engine::Ref<engine::Camera> mainCamera;
    // Followed: its world position.
    engine::Ref<engine::Transform> target;
    // Once set, following stops for good (the end-of-race photo).
    bool takingASelfie = false;

    // Enters itself as Refs.followCam and its camera as Refs.mainCam.
    void OnCreate() override;
    void OnFrame() override;
    void OnAfterFrame() override;

    // Follows t from now on.
    void LockOntoTarget(engine::Transform* t) override;
    // Stops following; with selfie set, for good.
    void ReleaseLock(bool selfie);
    // Jitters the rig within _shakeAmount of where it stands for _shakeDuration
    // seconds of game time, then puts it back and follows again.
    void RequestShake(float _shakeDuration, float _shakeAmount) override;

    bool IsTargetLocked() const { return targetLocked; }

  private:
    friend struct FollowCamTestAccess;

    bool targetLocked = false;
    glm::vec3 posBeforeShakeRequest{0.0f};
    float shakeDuration = 0.0f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
};
