#pragma once

// Joints: fixed joints (welds and pins to the world) and hinges with their
// motors, limits and breaking, as Bullet constraints between groups.
//
// Owns the joint records and their constraints. Called by PhysicsWorld
// (registration, setters, hinge readings) and by PhysicsWorld::Impl in the
// order of a sync and after Bullet's step; the bodies part drops the
// constraints on a group it takes out of the world and is told here which
// bodies are welded or pinned.

#include <memory>
#include <vector>

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

struct JointRec {
    Joint* joint = nullptr;
    uint32_t uid = 0;
    bool removed = false;
    bool hinge = false;
    bool dirty = true;  // a setter ran or it broke: looked at in the next step
    // What it was connected to when its frames were taken.
    BodyRec* owner = nullptr;
    BodyRec* connected = nullptr;
    bool toWorld = false;
    bool active = false;
    const Rigidbody* lastConnected = nullptr;
    // The bodies it was found to join, as of bodiesVersion.
    unsigned long long seenBodies = 0;
    BodyRec* foundOwner = nullptr;
    BodyRec* foundConnected = nullptr;
    glm::vec3 anchor{0.0f}, axis{0.0f}, connectedAnchor{0.0f};
    bool autoConfigure = true;
    btTransform frameOwner = btTransform::getIdentity();      // in the owner's object frame
    btTransform frameConnected = btTransform::getIdentity();  // connected object frame or world
    std::unique_ptr<FreeSpinHinge> constraint;
    uint64_t builtA = 0, builtB = 0;
    bool builtCollision = false;
    // Motor and limits as last handed to Bullet.
    bool motorOn = false;
    JointMotor motor;
    bool limitsOn = false;
    JointLimits limits;
};

struct PhysicsWorld::Impl::Joints {
    explicit Joints(Simulation& sim) : sim_(sim) {}

    std::vector<std::unique_ptr<JointRec>> joints;

    // Registration (PhysicsWorld::Add / Remove) and setters (JointChanged).
    JointRec& Add(Joint& joint, uint32_t uid);
    void Remove(JointRec& rec);
    // drive: its motor, limits, collision or breaking; else what it joins or where.
    void Changed(JointRec& rec, bool drive);
    // Hinges are handed to Bullet again in the next sync (a group was made).
    void MarkStale() { stale_ = true; }

    // Removed joint records go with their constraints.
    void PurgeRemoved();
    // Joints on removed bodies lose them (and their constraints).
    void ForgetRemovedBodies();
    // The constraints of joints made on a group that leaves the world.
    void DropOnGroup(uint64_t serial);
    // Every constraint leaves the Bullet world.
    void DropAll();

    // Joints whose setters ran or whose bodies changed are looked at again,
    // and the welds and pins on the bodies found again (a sync, before groups
    // are made).
    void Poll(Bodies& bodies);
    // Hinges handed to Bullet as they are now (a sync, after groups are made).
    void Sync(float dt);
    // Joints that broke in the step lose their constraint.
    void FindBroken();

  private:
    void PollJoint(JointRec& j, Bodies& bodies);
    // The joint's rest pose: both frames from where the two objects are now.
    static void TakeFrames(JointRec& j);
    void DropConstraint(JointRec& j);

    Simulation& sim_;
    bool changed_ = true;                  // a joint came, went or was set up anew
    bool dirty_ = true;                    // some joint is to be looked at again
    unsigned long long seenBodies_ = 0;    // bodiesVersion when joints were last looked at
    unsigned long long weldsVersion_ = 0;  // bodiesVersion when welds were last found
    // Some hinge's motor, limits or constraint may differ from what Bullet has.
    bool stale_ = true;
};

}  // namespace engine
