#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Rigidbody;
}

// Carries a kinematic body along with a leader object by physics moves. The
// bobbing and spinning platforms tween and turn their own objects; a body on
// those objects would be teleported, and a teleported platform neither lifts
// nor drags what stands on it. The platform's solid body is therefore a
// separate object that follows its controller's object, and the physics gives
// it the velocity of each move.
//
// The leader moves once a frame (60 a second) and the physics steps 50 times a
// second, so some steps would see two frames of motion and throw what stands on
// the platform. The body follows the leader's path as recorded at the end of
// every frame, `kLag` seconds behind, so that every step sees the motion of
// exactly its own 0.02 s.
class KinematicFollower : public engine::Component {
  public:
    static constexpr double kLag = 0.05;

    engine::Ref<engine::Transform> leader;
    engine::Ref<engine::Rigidbody> rb;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;

  private:
    struct Sample {
        double time;
        glm::vec3 position;
        glm::quat rotation;
    };
    void Record();

    // The leader's placements at the ends of the last frames, oldest first.
    std::deque<Sample> _path;
};
