// Bodies: the records of bodies and forces, game moves and forces going in,
// and the state of a body as the game reads and sets it. The groups they are
// simulated as are made in PhysicsGroups.cpp.
#include "engine/physics/PhysicsBodies.h"

#include <algorithm>
#include <unordered_map>

#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsColliders.h"
#include "engine/physics/PhysicsJoints.h"
#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using Bodies = PhysicsWorld::Impl::Bodies;

// ---------------------------------------------------------------- registration

BodyRec& Bodies::Add(Rigidbody& body, uint32_t uid) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &body;
    rec->uid = uid;
    rec->scale = body.transform().lossyScale();
    rec->depth = DepthOf(body.transform());
    body.record_ = rec.get();
    bodyByObject.emplace(&body.gameObject(), rec.get());
    newBodies.push_back(&body.transform());
    movesPending = true;  // it may bring a move asked for before
    ++bodiesVersion;
    topologyDirty = true;
    BodyRec& added = *rec;
    bodies.push_back(std::move(rec));
    return added;
}

void Bodies::Remove(BodyRec& rec) {
    rec.removed = true;
    ++bodiesVersion;
    const GameObject& object = rec.rb->gameObject();
    auto it = bodyByObject.find(&object);
    if (it != bodyByObject.end() && it->second == &rec) {
        bodyByObject.erase(it);
        // Another body on the same object takes over.
        for (auto& b : bodies)
            if (!b->removed && &b->rb->gameObject() == &object) {
                bodyByObject.emplace(&object, b.get());
                break;
            }
    }
}

ForceRec& Bodies::Add(ConstantForce& force) {
    auto rec = std::make_unique<ForceRec>();
    rec->cf = &force;
    ForceRec& added = *rec;
    forces.push_back(std::move(rec));
    return added;
}

bool Bodies::Remove(ConstantForce& force) {
    for (auto& f : forces)
        if (f->cf == &force && !f->removed) {
            f->removed = true;
            return true;
        }
    return false;
}

void Bodies::TransformChanged(BodyRec& b, TransformChange what) {
    b.moved = true;
    movesPending = true;
    if (what != TransformChange::Moved) {
        b.recheck = true;
        recheckBodies = true;
    }
}

// ---------------------------------------------------------------- the sync

void Bodies::PurgeRemovedForces() {
    forces.erase(
        std::remove_if(forces.begin(), forces.end(), [](const auto& f) { return f->removed; }),
        forces.end());
}

void Bodies::PurgeRemoved(Colliders& colliders) {
    bool bodyGone = false;
    for (auto& b : bodies) {
        if (!b->removed) continue;
        bodyGone = true;
        if (b->group) DropGroup(b->group);
        for (ColliderRec* c : b->colliders) {
            c->body = nullptr;
            c->resolved = false;
        }
        colliders.unresolved = true;
        b->colliders.clear();
    }
    if (!bodyGone) return;
    joints_.ForgetRemovedBodies();
    for (auto& b : bodies)
        if (b->weldTarget && b->weldTarget->removed) b->weldTarget = nullptr;
    bodies.erase(
        std::remove_if(bodies.begin(), bodies.end(), [](const auto& b) { return b->removed; }),
        bodies.end());
    ++orderVersion;
}

bool Bodies::FindDoomed() {
    bool changed = false;
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        const bool doomed = Doomed(b.rb->gameObject());
        if (doomed != b.excluded) {
            b.excluded = doomed;
            topologyDirty = true;
            b.dirty = true;
            changed = true;
            ++bodiesVersion;
        }
    }
    return changed;
}

void Bodies::ReadLayers() {
    for (auto& g : groups) {
        g->layer = LayerOf(g->ref->rb->gameObject());
        sim_.SetLayer(*g->body, g->layer);
    }
}

void Bodies::KeepVelocities() {
    for (auto& g : groups) {
        g->v0 = g->body->getLinearVelocity();
        g->w0 = g->body->getAngularVelocity();
    }
}

void Bodies::DropAllGroups() {
    for (auto& g : groups)
        if (g->body) sim_.dyn->removeRigidBody(g->body.get());
    groups.clear();
    for (auto& b : bodies)
        b->group = nullptr;
}

void Bodies::Reset() {
    topologyDirty = true;
    movesPending = true;
    for (auto& b : bodies)
        b->dirty = true;
}

void Bodies::RecheckBodies() {
    recheckBodies = false;
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.recheck) continue;
        b.recheck = false;
        const Transform& t = b.rb->transform();
        const glm::vec3 s = t.lossyScale();
        if (s != b.scale) {
            b.scale = s;
            b.dirty = true;
        }
        b.depth = DepthOf(t);
        ++orderVersion;  // the bodies above it may be others
    }
}

BodyRec* Bodies::LiveBody(Rigidbody* rb) const {
    if (!rb || !rb->record_ || rb->physics_ != &owner_) return nullptr;
    auto* b = static_cast<BodyRec*>(rb->record_);
    return (b->removed || b->excluded) ? nullptr : b;
}

BodyRec* Bodies::BodyOnObject(const GameObject& o) const {
    auto it = bodyByObject.find(&o);
    if (it == bodyByObject.end()) return nullptr;
    return (it->second->removed || it->second->excluded) ? nullptr : it->second;
}

bool Bodies::AnyKinematic(const GroupRec& g) {
    for (const BodyRec* m : g.members)
        if (m->rb->isKinematic()) return true;
    return false;
}

void Bodies::MarkDirty(GroupRec* g) {
    for (BodyRec* m : g->members)
        m->dirty = true;
}

void Bodies::ApplyGameMoves() {
    if (!movesPending) {
        // No transform was set and no move asked for since the last step.
        for (auto& gp : groups)
            gp->moved = !gp->kinematic;
        return;
    }
    movesPending = false;
    for (auto& gp : groups) {
        GroupRec& g = *gp;
        g.moved = !g.kinematic;
        btRigidBody& body = *g.body;
        // Transforms set by game code: the reference member leads.
        BodyRec* driver = nullptr;
        for (BodyRec* m : g.members)
            if (m->moved)
                if (!driver || m == g.ref) driver = m;
        if (driver) {
            const btTransform pose = PoseOf(driver->rb->transform()) * driver->offset.inverse();
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            sim_.dyn->updateSingleAabb(&body);
            for (BodyRec* m : g.members)
                m->moved = false;
            if (g.kinematic) g.moved = true;
        }
        for (BodyRec* m : g.members) {
            Rigidbody& rb = *m->rb;
            if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) continue;
            const btTransform now = body.getWorldTransform() * m->offset;
            btTransform target = now;
            if (rb.hasMovePosition_) target.setOrigin(ToBt(rb.movePosition_));
            if (rb.hasMoveRotation_) target.setRotation(ToBt(glm::normalize(rb.moveRotation_)));
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            const btTransform pose = target * m->offset.inverse();
            body.setWorldTransform(pose);
            if (!g.kinematic) body.setInterpolationWorldTransform(pose);
            g.moved = true;
        }
    }
    // Bodies outside the simulation drop their moves.
    for (auto& b : bodies)
        if (!b->group) b->rb->hasMovePosition_ = b->rb->hasMoveRotation_ = false;
}

void Bodies::ApplyForces() {
    for (auto& fp : forces) {
        if (fp->removed) continue;
        ConstantForce& cf = *fp->cf;
        if (fp->bodiesVersion != bodiesVersion) {
            fp->rb = cf.gameObject().GetComponent<Rigidbody>();
            fp->bodiesVersion = bodiesVersion;
        }
        Rigidbody* rb = fp->rb;
        if (!rb) continue;
        // The body's rotation only for forces that turn with it.
        if (cf.relativeForce == glm::vec3(0.0f) && cf.relativeTorque == glm::vec3(0.0f)) {
            rb->pendingForce_ += cf.force;
            rb->pendingTorque_ += cf.torque;
        } else {
            const glm::quat q = rb->transform().rotation();
            rb->pendingForce_ += cf.force + q * cf.relativeForce;
            rb->pendingTorque_ += cf.torque + q * cf.relativeTorque;
        }
    }
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        Rigidbody& rb = *b.rb;
        const bool any =
            rb.pendingForce_ != glm::vec3(0.0f) || rb.pendingTorque_ != glm::vec3(0.0f);
        if (!any) continue;
        if (b.group && !b.group->kinematic) {
            btRigidBody& body = *b.group->body;
            const btVector3 rel = body.getWorldTransform().getBasis() * b.comInBody;
            body.applyForce(ToBt(rb.pendingForce_), rel);
            body.applyTorque(ToBt(rb.pendingTorque_));
        }
        rb.pendingForce_ = glm::vec3(0.0f);
        rb.pendingTorque_ = glm::vec3(0.0f);
    }
}

BodyRec* Bodies::RecOf(const Rigidbody& body) {
    return static_cast<BodyRec*>(body.record_);
}

btRigidBody* Bodies::Free(const Rigidbody& body) {
    BodyRec* rec = RecOf(body);
    if (!rec || body.kinematic_ || !rec->group || rec->group->kinematic || !rec->group->body)
        return nullptr;
    return rec->group->body.get();
}

void PhysicsWorld::ApplyImpulse(Rigidbody& body, const glm::vec3& impulse,
                                const glm::vec3* worldPoint) {
    if (body.kinematic_) return;
    if (btRigidBody* b = Impl::Bodies::Free(body)) {
        const BodyRec* rec = Impl::Bodies::RecOf(body);
        const btVector3 com = b->getCenterOfMassPosition();
        const btVector3 at =
            worldPoint ? ToBt(*worldPoint) : b->getWorldTransform() * rec->comInBody;
        b->applyImpulse(ToBt(impulse), at - com);
        return;
    }
    // Not simulated yet: the velocity changes now and goes into the body when
    // it is made.
    body.velocity_ += impulse / std::max(body.mass_, 1e-6f);
}

void PhysicsWorld::ApplyAngularImpulse(Rigidbody& body, const glm::vec3& impulse) {
    if (body.kinematic_) return;
    if (btRigidBody* b = Impl::Bodies::Free(body)) {
        b->applyTorqueImpulse(ToBt(impulse));
        return;
    }
    // Without the simulation's inertia, take the body as a ball of radius 0.5.
    body.angularVelocity_ += impulse / std::max(0.1f * body.mass_, 1e-6f);
}

glm::vec3 PhysicsWorld::Velocity(const Rigidbody& body) const {
    if (const btRigidBody* b = Impl::Bodies::Free(body)) {
        const btVector3 at =
            b->getWorldTransform().getBasis() * Impl::Bodies::RecOf(body)->comInBody;
        return ToGlm(b->getLinearVelocity() + b->getAngularVelocity().cross(at));
    }
    return body.velocity_;
}

void PhysicsWorld::SetVelocity(Rigidbody& body, const glm::vec3& v) {
    body.velocity_ = v;
    if (btRigidBody* b = Impl::Bodies::Free(body)) {
        const btVector3 at =
            b->getWorldTransform().getBasis() * Impl::Bodies::RecOf(body)->comInBody;
        b->setLinearVelocity(ToBt(v) - b->getAngularVelocity().cross(at));
    }
}

glm::vec3 PhysicsWorld::AngularVelocity(const Rigidbody& body) const {
    if (const btRigidBody* b = Impl::Bodies::Free(body)) return ToGlm(b->getAngularVelocity());
    return body.angularVelocity_;
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& body, const glm::vec3& w) {
    body.angularVelocity_ = w;
    if (btRigidBody* b = Impl::Bodies::Free(body)) {
        // This member's own centre keeps its velocity.
        const glm::vec3 v = Velocity(body);
        b->setAngularVelocity(ToBt(w));
        const btVector3 at =
            b->getWorldTransform().getBasis() * Impl::Bodies::RecOf(body)->comInBody;
        b->setLinearVelocity(ToBt(v) - ToBt(w).cross(at));
    }
}

glm::vec3 PhysicsWorld::CenterOfMass(const Rigidbody& body) const {
    const BodyRec* rec = Impl::Bodies::RecOf(body);
    if (rec && rec->group && rec->group->body)
        return ToGlm(rec->group->body->getWorldTransform() * rec->comInBody);
    return body.transform().position();
}

}  // namespace engine