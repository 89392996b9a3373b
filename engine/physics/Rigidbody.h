#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, spread over the physics step (mass matters)
    Acceleration,    // m/s^2, spread over the step (mass does not matter)
    Impulse,         // N*s, at once: the velocity changes by impulse / mass
    VelocityChange,  // m/s, at once (mass does not matter)
};

enum class CollisionDetectionMode {
    Discrete,    // poses are tested once per step
    Continuous,  // fast bodies are swept so that they do not pass through thin things
};

// Axes a body may not move along or turn about (bit flags, combine with |).
enum RigidbodyConstraints : unsigned {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

// Puts its object under the physics: the object's colliders and those of its
// children (down to the next child with a body of its own) make up its shape,
// and after every physics step the body's pose is written into the object's
// transform. Moving the transform from game code teleports the body.
//
// A kinematic body is moved by game code only: MovePosition / MoveRotation move
// it during the next step with a velocity that pushes what it touches; setting
// the transform teleports it. Gravity, forces and joints do not move it.
//
// Velocities are world-space; the angular velocity is in radians per second.
class Rigidbody : public Component {
  public:
    float mass() const { return mass_; }
    void SetMass(float mass);

    bool isKinematic() const { return kinematic_; }
    // Switches between kinematic and dynamic at any time. A body that becomes
    // kinematic stops; one that becomes dynamic starts with the velocity last
    // set while it was kinematic (zero unless SetVelocity was called).
    void SetKinematic(bool kinematic);

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);

    // Linear and angular damping per second (0 = none).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // The body never turns faster than this (radians per second).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    unsigned constraints() const { return constraints_; }
    void SetConstraints(unsigned rigidbodyConstraints);

    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    // Velocity of the body's centre of mass.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    // Velocity of a world point moving with the body.
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    // The body's pose as the physics sees it (its object's world pose).
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;

    // Moves a kinematic body to this pose during the next physics step, so that
    // what it touches is pushed. Call it every step (OnPhysicsStep) for a steady
    // motion. On a dynamic body it is a teleport that keeps the velocity.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // World-space force at the centre of mass. Force and Acceleration act during
    // the next physics step; Impulse and VelocityChange change the velocity at
    // once. Nothing happens to a kinematic body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Force at a world point: pushes and turns the body.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    // World-space torque (N*m for Force, N*m*s for Impulse).
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    unsigned constraints_ = RigidbodyConstraintsNone;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;

    // Velocities and pending pushes while the body is not in the simulation yet.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    bool restartFromRest_ = false;  // became kinematic: starts from the cached motion
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};

    PhysicsWorld* physics_ = nullptr;
    void* record_ = nullptr;  // the physics world's bookkeeping for this body
};

}  // namespace engine
