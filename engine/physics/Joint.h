#pragma once

#include <glm/glm.hpp>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// Ties the Rigidbody on the joint's object to `connectedBody` (or to a fixed
// point of the world when that is empty). The relative placement of the two at
// the moment they are connected is the joint's rest pose. The public fields may
// be changed at any time; the physics notices at its next step.
class Joint : public Component {
  public:
    Ref<Rigidbody> connectedBody;
    // Where the joint sits, in the joint object's local space.
    glm::vec3 anchor{0.0f};
    // The hinge axis, in the joint object's local space.
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    // Connected side: with autoConfigureConnectedAnchor the anchor is taken
    // where `anchor` is at the moment of connecting; otherwise connectedAnchor
    // is used (in the connected body's local space, or world space without one).
    bool autoConfigureConnectedAnchor = true;
    glm::vec3 connectedAnchor{0.0f};
    // Whether the two joined bodies collide with each other.
    bool enableCollision = false;
    // A hinge breaks (and is removed) when it needs more than this. Fixed joints
    // weld their bodies into one and never break.
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();

    // True once the joint broke; it stays broken.
    bool broken() const { return broken_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    void* record_ = nullptr;
    bool broken_ = false;
};

// Holds two bodies rigidly together. Bodies welded this way move as one rigid
// whole in the simulation (each keeps its own Rigidbody in the game), so a
// motor turning one of them carries the other exactly.
class FixedJoint : public Joint {};

// A motor of a hinge: it drives the hinge towards targetVelocity (degrees per
// second) with at most `force` (N*m). With freeSpin it only ever speeds the
// hinge up towards the target, never brakes it.
struct JointMotor {
    float targetVelocity = 0.0f;
    float force = 0.0f;
    bool freeSpin = false;
};

// Angle limits of a hinge in degrees, measured from the rest pose.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
};

// Lets the joint's body turn about `axis` through `anchor` relative to the
// connected body. A positive motor target turns the joint's own body about its
// axis in the positive sense of Transform::Rotate(axis, degrees), relative to
// the connected body; a negative one the other way.
class HingeJoint : public Joint {
  public:
    bool useMotor = false;
    JointMotor motor;
    bool useLimits = false;
    JointLimits limits;

    // The hinge angle from the rest pose (degrees) and its speed (degrees per
    // second), as of the last physics step.
    float angle() const;
    float velocity() const;
};

}  // namespace engine
