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
// the moment they are connected is the joint's rest pose. Its properties change
// through setters, which tell the physics: the change goes into the simulation
// at the next step (several changes between two steps: the last one counts), and
// nothing is looked at again while nothing changes.
class Joint : public Component {
  public:
    const Ref<Rigidbody>& connectedBody() const { return connectedBody_; }
    void SetConnectedBody(Ref<Rigidbody> body);
    // Where the joint sits, in the joint object's local space.
    glm::vec3 anchor() const { return anchor_; }
    void SetAnchor(const glm::vec3& a) { Change(anchor_, a); }
    // The hinge axis, in the joint object's local space.
    glm::vec3 axis() const { return axis_; }
    void SetAxis(const glm::vec3& a) { Change(axis_, a); }
    // Connected side: with autoConfigureConnectedAnchor the anchor is taken
    // where `anchor` is at the moment of connecting; otherwise connectedAnchor
    // is used (in the connected body's local space, or world space without one).
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool on) { Change(autoConfigure_, on); }
    glm::vec3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const glm::vec3& a) { Change(connectedAnchor_, a); }
    // Whether the two joined bodies collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on) { ChangeDrive(enableCollision_, on); }
    // A hinge breaks (and is removed) when it needs more than this. Fixed joints
    // weld their bodies into one and never break.
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float f) { ChangeDrive(breakForce_, f); }
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float t) { ChangeDrive(breakTorque_, t); }

    // True once the joint broke; it stays broken.
    bool broken() const { return broken_; }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // What the joint connects, or where, changed: its rest pose is taken again.
    void PlacementChanged();
    // What drives or holds the joint changed (motor, limits, collision, breaking).
    void DriveChanged();
    template <typename T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        PlacementChanged();
    }
    template <typename T>
    void ChangeDrive(T& field, const T& value) {
        if (field == value) return;
        field = value;
        DriveChanged();
    }

  private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    bool autoConfigure_ = true;
    glm::vec3 connectedAnchor_{0.0f};
    bool enableCollision_ = false;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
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
    bool operator==(const JointMotor&) const = default;
};

// Angle limits of a hinge in degrees, measured from the rest pose.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    bool operator==(const JointLimits&) const = default;
};

// Lets the joint's body turn about `axis` through `anchor` relative to the
// connected body. A positive motor target turns the joint's own body about its
// axis in the positive sense of Transform::Rotate(axis, degrees), relative to
// the connected body; a negative one the other way.
class HingeJoint : public Joint {
  public:
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool on) { ChangeDrive(useMotor_, on); }
    const JointMotor& motor() const { return motor_; }
    void SetMotor(const JointMotor& m) { ChangeDrive(motor_, m); }
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool on) { ChangeDrive(useLimits_, on); }
    const JointLimits& limits() const { return limits_; }
    void SetLimits(const JointLimits& l) { ChangeDrive(limits_, l); }

    // The hinge angle from the rest pose (degrees) and its speed (degrees per
    // second), as of the last physics step.
    float angle() const;
    float velocity() const;

  private:
    friend class PhysicsWorld;
    bool useMotor_ = false;
    JointMotor motor_;
    bool useLimits_ = false;
    JointLimits limits_;
};

}  // namespace engine
