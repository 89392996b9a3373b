// Write-back: simulated poses back into the game's transforms.
#include "engine/physics/PhysicsWriteBack.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsColliders.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using WriteBack = PhysicsWorld::Impl::WriteBack;

void WriteBack::Refresh(Bodies& bodies) {
    if (seenOrder_ == bodies.orderVersion) return;
    seenOrder_ = bodies.orderVersion;
    order_.clear();
    for (auto& g : bodies.groups)
        for (BodyRec* m : g->members)
            order_.push_back(m);
    std::stable_sort(order_.begin(), order_.end(),
                     [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
    for (auto& b : bodies.bodies)
        b->below.clear();
    for (auto& bp : bodies.bodies) {
        if (bp->removed) continue;
        for (const Transform* t = bp->rb->transform().parent(); t; t = t->parent()) {
            auto it = bodies.bodyByObject.find(&t->gameObject());
            if (it != bodies.bodyByObject.end() && it->second != bp.get() && !it->second->removed)
                it->second->below.push_back(bp.get());
        }
    }
}

void WriteBack::Run(Bodies& bodies, Colliders& colliders) {
    for (auto& gp : bodies.groups) {
        GroupRec& g = *gp;
        if (!g.body) continue;
        btRigidBody& body = *g.body;
        if (!g.kinematic) {
            // Nothing in the game turns faster than its body allows. Well
            // below the limit (the usual case) the root is not taken.
            const btVector3 w = body.getAngularVelocity();
            const bool wellBelow = g.maxAngular < btScalar(1e18) &&
                                   w.length2() <= g.maxAngular * g.maxAngular * btScalar(0.99999);
            if (!wellBelow) {
                const btScalar speed = w.length();
                if (speed > g.maxAngular && speed > 0)
                    body.setAngularVelocity(w * (g.maxAngular / speed));
            }
            if (!Finite(body.getWorldTransform())) {
                Log::ErrorF("physics body \"{}\" left the finite world; it is stopped",
                            g.ref->rb->gameObject().name());
                const btTransform back = PoseOf(g.ref->rb->transform()) * g.ref->offset.inverse();
                body.setWorldTransform(back);
                body.setInterpolationWorldTransform(back);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
        }
        // Only bodies that moved are written, and of welded bodies only those
        // that do not follow a parent of their own group.
        if (!g.moved) continue;
        const btTransform& now = body.getWorldTransform();
        if (g.hasWritten && now == g.written) {
            g.moved = false;
            continue;
        }
        g.written = now;  // the writes below do not move the body
        g.hasWritten = true;
    }
    // The physics knows what its own writes move, so they do not go through
    // the transform watch: the written bodies are where the simulation has
    // them, their triggers follow, and bodies of their own under them moved.
    for (BodyRec* m : order_) {
        GroupRec& g = *m->group;
        if (!g.moved) continue;
        Transform& t = m->rb->transform();
        if (!m->followsParent || t.LocalStamp() != m->builtLocalStamp) {
            const btTransform pose = g.body->getWorldTransform() * m->offset;
            t.SetPositionAndRotationUnwatched(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
            if (m->followsParent) m->builtLocalStamp = t.LocalStamp();
        }
        m->moved = false;
        for (ColliderRec* c : m->colliders)
            if (c->sig.trigger) colliders.QueuePlace(*c);
        for (BodyRec* b : m->below) {
            if (b->group && b->group->moved) continue;
            b->moved = true;
            bodies.movesPending = true;
            for (ColliderRec* c : b->colliders)
                if (c->sig.trigger) colliders.QueuePlace(*c);
        }
    }
}

}  // namespace engine
