// Joints and motors: fixed joints (welds) and hinges with their motors and limits.
#include "engine/physics/PhysicsJoints.h"

#include <algorithm>

#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using Joints = PhysicsWorld::Impl::Joints;

// ---------------------------------------------------------------- records

JointRec& Joints::Add(Joint& joint, uint32_t uid) {
    // The record lives on the heap, so the pointer kept in record_ and the returned reference stay
    // good when the vector grows. The type test is done once here; Sync relies on the hinge flag
    // for its static_cast.
    auto rec = std::make_unique<JointRec>();
    rec->joint = &joint;
    rec->uid = uid;
    rec->hinge = dynamic_cast<HingeJoint*>(&joint) != nullptr;
    joint.record_ = rec.get();
    changed_ = true;
    dirty_ = true;
    JointRec& added = *rec;
    joints.push_back(std::move(rec));
    return added;
}

// Only marks the record, which stays in the list until PurgeRemoved. With record_ null, HingeAngle
// and HingeVelocity answer 0 for this joint from now on.
void Joints::Remove(JointRec& rec) {
    rec.removed = true;
    rec.joint->record_ = nullptr;
    changed_ = true;
}

// A drive change leaves bodies and frames alone and waits for Sync. Any other change sends the
// joint through PollJoint, which compares its setup with the record.
void Joints::Changed(JointRec& rec, bool drive) {
    if (drive) {
        stale_ = true;
    } else {
        rec.dirty = true;
        dirty_ = true;
    }
}

// Constraints go first: the Bullet world holds plain pointers to them, and erasing a record frees
// its constraint.
void Joints::PurgeRemoved() {
    for (auto& j : joints)
        if (j->removed) DropConstraint(*j);
    joints.erase(
        std::remove_if(joints.begin(), joints.end(), [](const auto& j) { return j->removed; }),
        joints.end());
}

// Must run while the removed body records still exist, as it reads their flags. Clearing
// lastConnected makes PollJoint look up a remaining target again.
void Joints::ForgetRemovedBodies() {
    for (auto& j : joints)
        if ((j->owner && j->owner->removed) || (j->connected && j->connected->removed)) {
            DropConstraint(*j);
            j->owner = j->connected = nullptr;
            j->active = false;
            j->lastConnected = nullptr;
        }
}

// A constraint refers to the Bullet bodies of its groups, so it has to go before they do. The
// joint stays active and keeps its frames, so Sync can make the hinge again with the same rest
// pose.
void Joints::DropOnGroup(uint64_t serial) {
    for (auto& j : joints)
        if (j->constraint && (j->builtA == serial || j->builtB == serial)) DropConstraint(*j);
}

void Joints::DropAll() {
    for (auto& j : joints)
        DropConstraint(*j);
}

// Bullet disables a constraint whose impulse passed its breaking threshold, and that is the sign
// looked for here. The next Poll sees broken_ and makes the joint inactive.
void Joints::FindBroken() {
    for (auto& j : joints)
        if (j->constraint && !j->constraint->isEnabled()) {
            j->joint->broken_ = true;
            j->dirty = true;
            dirty_ = true;
            DropConstraint(*j);
        }
}

// ---------------------------------------------------------------- the sync

void Joints::Poll(Bodies& bodies) {
    // A joint is looked at again only after one of its setters ran, it broke,
    // or bodies came, went, or left or rejoined the simulation.
    if (dirty_ || seenBodies_ != bodies.bodiesVersion) {
        dirty_ = false;
        seenBodies_ = bodies.bodiesVersion;
        for (auto& jp : joints)
            if (jp->dirty || jp->seenBodies != bodies.bodiesVersion) PollJoint(*jp, bodies);
    }
    // Welds and pins are found again only after a fixed joint or a body changed.
    if (!changed_ && weldsVersion_ == bodies.bodiesVersion) return;
    // Cleared only after the joints were polled: PollJoint sets it when a fixed joint changes, and
    // that change has to reach the welds in this same call.
    changed_ = false;
    weldsVersion_ = bodies.bodiesVersion;
    for (auto& b : bodies.bodies) {
        b->weldTarget = nullptr;
        b->pinned = false;
    }
    for (auto& jp : joints) {
        const JointRec& j = *jp;
        if (!j.hinge && j.active) {
            // An active joint has an owner, so it is not tested. A body has one weld target and
            // the first joint in the list wins: with A fixed to B and then to C, A keeps B.
            if (j.toWorld)
                j.owner->pinned = true;
            else if (!j.owner->weldTarget)
                j.owner->weldTarget = j.connected;
        }
    }
    // A change of pinning needs a rebuild: the group turns immovable or free.
    for (auto& b : bodies.bodies)
        if (b->group && !b->excluded) {
            // One pinned member holds the whole group, since its members share one Bullet body.
            bool pinnedNow = false;
            for (BodyRec* m : b->group->members)
                pinnedNow = pinnedNow || m->pinned;
            const bool kinematicNow = pinnedNow || Bodies::AnyKinematic(*b->group);
            if (kinematicNow != b->group->kinematic) b->dirty = true;
        }
}

void Joints::PollJoint(JointRec& j, Bodies& bodies) {
    j.dirty = false;
    Joint& joint = *j.joint;
    Rigidbody* target = joint.connectedBody_.Get();
    // The bodies it joins are looked up again only when bodies changed.
    if (j.seenBodies != bodies.bodiesVersion || target != j.lastConnected) {
        j.seenBodies = bodies.bodiesVersion;
        j.foundOwner = bodies.BodyOnObject(joint.gameObject());
        j.foundConnected = target ? bodies.LiveBody(target) : nullptr;
    }
    BodyRec* ownerBody = j.foundOwner;
    BodyRec* connected = j.foundConnected;
    // A destroyed target also reads as null, but it must not count as "no target", or the joint
    // would suddenly tie its owner to the world.
    const bool wantsTarget = target != nullptr || joint.connectedBody_.IsDestroyed();
    bool active =
        ownerBody && !joint.broken_ && (!wantsTarget || connected) && connected != ownerBody;
    const bool toWorld = active && !connected;
    const bool changed = active != j.active || ownerBody != j.owner || connected != j.connected ||
                         target != j.lastConnected || joint.anchor_ != j.anchor ||
                         joint.axis_ != j.axis || joint.autoConfigure_ != j.autoConfigure ||
                         joint.connectedAnchor_ != j.connectedAnchor;
    // The setup is copied into the record before TakeFrames, which reads the anchors, the axis and
    // the connected body from there.
    if (changed) {
        DropConstraint(j);
        j.active = active;
        j.owner = ownerBody;
        j.connected = connected;
        j.toWorld = toWorld;
        j.lastConnected = target;
        j.anchor = joint.anchor_;
        j.axis = joint.axis_;
        j.autoConfigure = joint.autoConfigure_;
        j.connectedAnchor = joint.connectedAnchor_;
        stale_ = true;
        if (active) TakeFrames(j);
        // Fixed joints get no Bullet constraint. They act by merging bodies into a group or
        // pinning it, so the groups have to be formed and built again.
        if (!j.hinge) {
            bodies.topologyDirty = true;
            changed_ = true;
            if (ownerBody) ownerBody->dirty = true;
            if (connected) connected->dirty = true;
        }
    }
}

void Joints::TakeFrames(JointRec& j) {
    const Transform& ot = j.joint->transform();
    const btTransform ownerPose = PoseOf(ot);
    const glm::vec3 anchorWorld = ot.TransformPoint(j.anchor);
    glm::vec3 axisWorld = ot.rotation() * j.axis;
    // A zero axis cannot be normalized, so the owner's own x axis stands in.
    if (glm::length(axisWorld) < 1e-6f) axisWorld = ot.rotation() * glm::vec3(1, 0, 0);
    btVector3 z = ToBt(glm::normalize(axisWorld));
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    // The constructor takes rows, so x, y and z end up as columns. Bullet's hinge turns about the
    // z axis of its frame, which is why the joint axis goes last.
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btTransform frameWorld(basis, ToBt(anchorWorld));
    // The frame is stored relative to the owner's object: with an unrotated owner at (2, 0, 0) and
    // the anchor at (2, 1, 0) in the world, its origin is (0, 1, 0).
    j.frameOwner = ownerPose.inverse() * frameWorld;
    if (j.connected) {
        const Transform& ct = j.connected->rb->transform();
        const btTransform connPose = PoseOf(ct);
        // With autoConfigure both frames coincide in the world now, so the present pose is the
        // rest pose. Otherwise only the orientation is shared, and the anchors may start apart.
        if (j.autoConfigure) {
            j.frameConnected = connPose.inverse() * frameWorld;
        } else {
            const btTransform f(basis, ToBt(ct.TransformPoint(j.connectedAnchor)));
            j.frameConnected = connPose.inverse() * f;
        }
    } else {
        // With no connected body this frame is in world space, and connectedAnchor is read as a
        // world point.
        j.frameConnected =
            j.autoConfigure ? frameWorld : btTransform(basis, ToBt(j.connectedAnchor));
    }
}

void Joints::DropConstraint(JointRec& j) {
    if (j.constraint) {
        sim_.dyn->removeConstraint(j.constraint.get());
        j.constraint.reset();
        stale_ = true;  // it may be made again
    }
    j.builtA = j.builtB = 0;
}

void Joints::Sync(float dt) {
    // Hinges are handed to Bullet again only after a drive setter ran, a joint
    // was set up anew or lost its constraint, or a body was made again.
    if (!stale_) return;
    // Cleared before the loop because DropConstraint sets it again, which gives the joints another
    // pass in the next Sync.
    stale_ = false;
    for (auto& jp : joints) {
        JointRec& j = *jp;
        if (!j.hinge) continue;
        HingeJoint& h = static_cast<HingeJoint&>(*j.joint);
        if (!j.active || !j.owner->group || (j.connected && !j.connected->group)) {
            DropConstraint(j);
            continue;
        }
        GroupRec* ga = j.owner->group;
        GroupRec* gb = j.connected ? j.connected->group : nullptr;
        if (ga == gb) {  // welded together: nothing can turn
            DropConstraint(j);
            continue;
        }
        const uint64_t sb = gb ? gb->serial : 0;
        // Serials tell a rebuilt group from the one the hinge was made for; 0 stands for the
        // world. The collision flag is compared too, as Bullet takes it only when the constraint
        // is added.
        if (j.constraint &&
            (j.builtA != ga->serial || j.builtB != sb || j.builtCollision != h.enableCollision_))
            DropConstraint(j);
        if (!j.constraint) {
            // Frames are kept per object, but Bullet wants them per body, so each goes through its
            // member's offset in the group. A world frame needs no such step.
            const btTransform fa = j.owner->offset * j.frameOwner;
            btRigidBody& fixed = btTypedConstraint::getFixedBody();
            btRigidBody& rbB = gb ? *gb->body : fixed;
            const btTransform fb = gb ? j.connected->offset * j.frameConnected : j.frameConnected;
            j.constraint = std::make_unique<FreeSpinHinge>(*ga->body, rbB, fa, fb, false);
            sim_.dyn->addConstraint(j.constraint.get(), !h.enableCollision_);
            j.builtA = ga->serial;
            j.builtB = sb;
            j.builtCollision = h.enableCollision_;
            // The record is set to what a new constraint has, no motor and no limits, so the
            // comparisons below hand over whatever the joint asks for.
            j.motorOn = false;
            j.motor = JointMotor{};
            j.limitsOn = false;
            j.limits = JointLimits{};
            j.constraint->enableAngularMotor(false, 0, 0);
            j.constraint->setLimit(1, -1);
        }
        FreeSpinHinge& c = *j.constraint;
        const JointMotor& motor = h.motor_;
        if (h.useMotor_ != j.motorOn || !(motor == j.motor)) {
            j.motorOn = h.useMotor_;
            j.motor = motor;
            c.freeSpin = motor.freeSpin;
            // Bullet wants radians per second and the largest impulse of one step: 90 degrees per
            // second becomes about 1.57, and a force of 100 at dt 0.02 becomes 2. A negative force
            // counts as 0.
            c.enableAngularMotor(h.useMotor_, motor.targetVelocity * kPi / 180.0f,
                                 std::max(0.0f, motor.force) * dt);
            // A sleeping body would not respond to the new motor setting.
            ga->body->activate(true);
            if (gb) gb->body->activate(true);
        }
        if (h.useLimits_ != j.limitsOn || !(h.limits_ == j.limits)) {
            j.limitsOn = h.useLimits_;
            j.limits = h.limits_;
            // Limits go from degrees to radians. A lower limit above the upper one, as in (1, -1),
            // means a free hinge to Bullet.
            if (h.useLimits_)
                c.setLimit(h.limits_.min * kPi / 180.0f, h.limits_.max * kPi / 180.0f);
            else
                c.setLimit(1, -1);
        }
        // Bullet has one threshold per constraint, an impulse, so the smaller value decides: a
        // break force of 500 with an infinite torque gives 10 at dt 0.02.
        const btScalar breakAt = std::isfinite(h.breakForce_) || std::isfinite(h.breakTorque_)
                                     ? std::min(h.breakForce_, h.breakTorque_) * dt
                                     : SIMD_INFINITY;
        if (c.getBreakingImpulseThreshold() != breakAt) c.setBreakingImpulseThreshold(breakAt);
    }
}

float PhysicsWorld::HingeAngle(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    // Without a constraint, as before the first Sync or after a break, the angle is 0.
    if (!rec || !rec->constraint) return 0.0f;
    return const_cast<FreeSpinHinge&>(*rec->constraint).getHingeAngle() * 180.0f / kPi;
}

float PhysicsWorld::HingeVelocity(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    if (!rec || !rec->constraint) return 0.0f;
    const btRigidBody& a = rec->constraint->getRigidBodyA();
    const btRigidBody& b = rec->constraint->getRigidBodyB();
    // Column 2 is the z axis that TakeFrames laid along the joint axis, here turned into world
    // space by body A's rotation.
    const btVector3 axis =
        a.getWorldTransform().getBasis() * rec->constraint->getAFrame().getBasis().getColumn(2);
    // The owner's spin relative to the other body, in degrees per second; positive is a
    // right-handed turn about the axis.
    return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * 180.0f / kPi;
}

}  // namespace engine
