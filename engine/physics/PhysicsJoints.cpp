// Joints and motors: fixed joints (welds) and hinges with their motors and limits.
#include "engine/physics/PhysicsInternal.h"

#include "engine/physics/Rigidbody.h"

namespace engine {

void PhysicsWorld::Impl::PollJoints() {
    for (auto& jp : joints) {
        JointRec& j = *jp;
        Joint& joint = *j.joint;
        Rigidbody* target = joint.connectedBody.Get();
        // The bodies it joins are looked up again only when bodies changed.
        if (j.seenBodies != bodiesVersion || target != j.lastConnected) {
            j.seenBodies = bodiesVersion;
            j.foundOwner = BodyOnObject(joint.gameObject());
            j.foundConnected = target ? LiveBody(target) : nullptr;
        }
        BodyRec* ownerBody = j.foundOwner;
        BodyRec* connected = j.foundConnected;
        const bool wantsTarget = target != nullptr || joint.connectedBody.IsDestroyed();
        bool active =
            ownerBody && !joint.broken_ && (!wantsTarget || connected) && connected != ownerBody;
        const bool toWorld = active && !connected;
        const bool changed = active != j.active || ownerBody != j.owner ||
                             connected != j.connected || target != j.lastConnected ||
                             joint.anchor != j.anchor || joint.axis != j.axis ||
                             joint.autoConfigureConnectedAnchor != j.autoConfigure ||
                             joint.connectedAnchor != j.connectedAnchor;
        if (changed) {
            DropConstraint(j);
            j.active = active;
            j.owner = ownerBody;
            j.connected = connected;
            j.toWorld = toWorld;
            j.lastConnected = target;
            j.anchor = joint.anchor;
            j.axis = joint.axis;
            j.autoConfigure = joint.autoConfigureConnectedAnchor;
            j.connectedAnchor = joint.connectedAnchor;
            if (active) TakeFrames(j);
            if (!j.hinge) {
                topologyDirty = true;
                jointsChanged = true;
                if (ownerBody) ownerBody->dirty = true;
                if (connected) connected->dirty = true;
            }
        }
    }
    // Welds and pins are found again only after a fixed joint or a body changed.
    if (!jointsChanged && weldsVersion == bodiesVersion) return;
    jointsChanged = false;
    weldsVersion = bodiesVersion;
    for (auto& b : bodies) {
        b->weldTarget = nullptr;
        b->pinned = false;
    }
    for (auto& jp : joints) {
        const JointRec& j = *jp;
        if (!j.hinge && j.active) {
            if (j.toWorld)
                j.owner->pinned = true;
            else if (!j.owner->weldTarget)
                j.owner->weldTarget = j.connected;
        }
    }
    // A change of pinning needs a rebuild: the group turns immovable or free.
    for (auto& b : bodies)
        if (b->group && !b->excluded) {
            bool pinnedNow = false;
            for (BodyRec* m : b->group->members)
                pinnedNow = pinnedNow || m->pinned;
            const bool kinematicNow = pinnedNow || AnyKinematic(*b->group);
            if (kinematicNow != b->group->kinematic) b->dirty = true;
        }
}

void PhysicsWorld::Impl::TakeFrames(JointRec& j) {
    const Transform& ot = j.joint->transform();
    const btTransform ownerPose = PoseOf(ot);
    const glm::vec3 anchorWorld = ot.TransformPoint(j.anchor);
    glm::vec3 axisWorld = ot.rotation() * j.axis;
    if (glm::length(axisWorld) < 1e-6f) axisWorld = ot.rotation() * glm::vec3(1, 0, 0);
    btVector3 z = ToBt(glm::normalize(axisWorld));
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btTransform frameWorld(basis, ToBt(anchorWorld));
    j.frameOwner = ownerPose.inverse() * frameWorld;
    if (j.connected) {
        const Transform& ct = j.connected->rb->transform();
        const btTransform connPose = PoseOf(ct);
        if (j.autoConfigure) {
            j.frameConnected = connPose.inverse() * frameWorld;
        } else {
            const btTransform f(basis, ToBt(ct.TransformPoint(j.connectedAnchor)));
            j.frameConnected = connPose.inverse() * f;
        }
    } else {
        j.frameConnected =
            j.autoConfigure ? frameWorld : btTransform(basis, ToBt(j.connectedAnchor));
    }
}

void PhysicsWorld::Impl::DropConstraint(JointRec& j) {
    if (j.constraint) {
        dyn->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.builtA = j.builtB = 0;
}

void PhysicsWorld::Impl::SyncJoints() {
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
        if (j.constraint &&
            (j.builtA != ga->serial || j.builtB != sb || j.builtCollision != h.enableCollision))
            DropConstraint(j);
        if (!j.constraint) {
            const btTransform fa = j.owner->offset * j.frameOwner;
            btRigidBody& fixed = btTypedConstraint::getFixedBody();
            btRigidBody& rbB = gb ? *gb->body : fixed;
            const btTransform fb = gb ? j.connected->offset * j.frameConnected : j.frameConnected;
            j.constraint = std::make_unique<FreeSpinHinge>(*ga->body, rbB, fa, fb, false);
            if (std::isfinite(h.breakForce) || std::isfinite(h.breakTorque))
                j.constraint->setBreakingImpulseThreshold(std::min(h.breakForce, h.breakTorque) *
                                                          dt);
            dyn->addConstraint(j.constraint.get(), !h.enableCollision);
            j.builtA = ga->serial;
            j.builtB = sb;
            j.builtCollision = h.enableCollision;
            j.motorOn = false;
            j.motor = JointMotor{};
            j.limitsOn = false;
            j.limits = JointLimits{};
            j.constraint->enableAngularMotor(false, 0, 0);
            j.constraint->setLimit(1, -1);
        }
        FreeSpinHinge& c = *j.constraint;
        const bool motorChanged =
            h.useMotor != j.motorOn || h.motor.targetVelocity != j.motor.targetVelocity ||
            h.motor.force != j.motor.force || h.motor.freeSpin != j.motor.freeSpin;
        if (motorChanged) {
            j.motorOn = h.useMotor;
            j.motor = h.motor;
            c.freeSpin = h.motor.freeSpin;
            c.enableAngularMotor(h.useMotor, h.motor.targetVelocity * kPi / 180.0f,
                                 std::max(0.0f, h.motor.force) * dt);
            ga->body->activate(true);
            if (gb) gb->body->activate(true);
        }
        if (h.useLimits != j.limitsOn || h.limits.min != j.limits.min ||
            h.limits.max != j.limits.max) {
            j.limitsOn = h.useLimits;
            j.limits = h.limits;
            if (h.useLimits)
                c.setLimit(h.limits.min * kPi / 180.0f, h.limits.max * kPi / 180.0f);
            else
                c.setLimit(1, -1);
        }
    }
}

float PhysicsWorld::HingeAngle(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    if (!rec || !rec->constraint) return 0.0f;
    return const_cast<FreeSpinHinge&>(*rec->constraint).getHingeAngle() * 180.0f / kPi;
}

float PhysicsWorld::HingeVelocity(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    if (!rec || !rec->constraint) return 0.0f;
    const btRigidBody& a = rec->constraint->getRigidBodyA();
    const btRigidBody& b = rec->constraint->getRigidBodyB();
    const btVector3 axis =
        a.getWorldTransform().getBasis() * rec->constraint->getAFrame().getBasis().getColumn(2);
    return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * 180.0f / kPi;
}

}  // namespace engine
