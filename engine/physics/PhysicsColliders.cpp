// Colliders: which body each collider belongs to, and the static colliders and
// triggers that are collision objects of their own.
#include "engine/physics/PhysicsColliders.h"

#include <algorithm>

#include "engine/geometry/Mesh.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using Colliders = PhysicsWorld::Impl::Colliders;

// ---------------------------------------------------------------- records

ColliderRec& Colliders::Add(Collider& collider, uint32_t uid) {
    // Nothing is resolved here: the record starts with its kind and signature, and the two flags
    // make the next Poll and SyncLone go through the colliders.
    auto rec = std::make_unique<ColliderRec>();
    rec->col = &collider;
    rec->uid = uid;
    rec->kind = KindOf(collider);
    rec->sig = SignatureOf(collider, rec->kind);
    collider.record_ = rec.get();
    if (rec->kind == 4) meshColliders_.push_back(rec.get());
    unresolved = true;
    loneAll = true;
    // Taken before the move, which leaves rec null. The record keeps its heap address as the list
    // grows, and the raw pointers in record_ and meshColliders_ rely on that.
    ColliderRec& added = *rec;
    colliders.push_back(std::move(rec));
    return added;
}

// Only marks the record, since its body, its group and placeDirty_ may still point to it until
// PurgeRemoved frees it. meshColliders_ is cleaned here because PurgeRemoved does not touch that
// list.
void Colliders::Remove(ColliderRec& rec) {
    rec.removed = true;
    meshColliders_.erase(std::remove(meshColliders_.begin(), meshColliders_.end(), &rec),
                         meshColliders_.end());
}

// The chain runs from the collider's own object up to, but not including, its body's object. A
// moved transform in it shifts the collider within the body, while a move of the body's own object
// does not.
void Colliders::TransformChanged(ColliderRec& c, const Transform& changed, TransformChange what) {
    if (what == TransformChange::Reparented) {
        c.resolved = false;
        unresolved = true;
    } else if (c.body && std::find(c.chain.begin(), c.chain.end(), &changed) != c.chain.end()) {
        c.body->dirty = true;  // it moved on its body
    }
    // Statics and triggers follow their object.
    if (!c.body || c.sig.trigger) QueuePlace(c);
}

// Raw pointers to the removed records are cleared first; the erase at the end is what frees them,
// so it has to stay last.
void Colliders::PurgeRemoved() {
    loneAll = true;
    placeDirty_.erase(std::remove_if(placeDirty_.begin(), placeDirty_.end(),
                                     [](const ColliderRec* c) { return c->removed; }),
                      placeDirty_.end());
    // Their groups and objects go.
    for (auto& c : colliders) {
        if (!c->removed) continue;
        if (c->group) {
            // The slot is emptied, not erased, so that the other children keep the indices by
            // which ColliderAt finds them.
            Bodies::MarkDirty(c->group);
            // A collider of many pieces is several children.
            for (ColliderRec*& child : c->group->children)
                if (child == c.get()) child = nullptr;
        }
        if (c->body) {
            // Dropped from its body's list below, all at once.
            c->body->dirty = true;
            c->body = nullptr;
        }
        DropObject(*c);
    }
    // The loop above marked the body of each removed collider dirty, so the other bodies need no
    // search.
    for (auto& b : bodies_.bodies)
        if (b->dirty)
            b->colliders.erase(std::remove_if(b->colliders.begin(), b->colliders.end(),
                                              [](const ColliderRec* c) { return c->removed; }),
                               b->colliders.end());
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                   [](const auto& c) { return c->removed; }),
                    colliders.end());
}

// Compares with the last answer, so a rebuild is asked for when it changes, in either direction.
// The chain ends below the body, so the body's own object is not checked here.
void Colliders::FindDoomed() {
    for (auto& cp : colliders) {
        ColliderRec& c = *cp;
        bool doomed = false;
        for (const Transform* t : c.chain)
            doomed = doomed || t->gameObject().IsDestroying();
        if (doomed != c.chainDoomed) {
            c.chainDoomed = doomed;
            if (c.body) c.body->dirty = true;
            loneAll = true;
        }
    }
}

void Colliders::ReadLayers() {
    for (auto& c : colliders)
        if (c->object) {
            c->layer = LayerOf(c->col->gameObject());
            sim_.SetLayer(*c->object, c->layer);
        }
}

void Colliders::DropAllObjects() {
    for (auto& c : colliders)
        DropObject(*c);
}

// The body pointers are kept: Resolve then either finds the same body and marks it dirty, or moves
// the collider to another one.
void Colliders::Reset() {
    for (auto& c : colliders)
        c->resolved = false;
    unresolved = true;
    loneAll = true;
}

void Colliders::DetachCollider(ColliderRec& c) {
    if (!c.body) return;
    auto& list = c.body->colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    c.body->dirty = true;
    c.body = nullptr;
}

// Keeps the body's list sorted by uid, which lower_bound needs: uid 5 goes in between 3 and 9.
// With a null body the collider stands on its own.
void Colliders::AttachCollider(ColliderRec& c, BodyRec* b) {
    c.body = b;
    if (!b) return;
    auto& list = b->colliders;
    auto it = std::lower_bound(
        list.begin(), list.end(), &c,
        [](const ColliderRec* x, const ColliderRec* y) { return x->uid < y->uid; });
    list.insert(it, &c);
    b->dirty = true;
}

void Colliders::Resolve(ColliderRec& c) {
    c.chain.clear();
    BodyRec* found = nullptr;
    bool doomed = false;
    for (const Transform* t = &c.col->transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        auto it = bodies_.bodyByObject.find(&o);
        // A removed body that is still in the map is passed over, and the walk goes on to the next
        // one further up.
        if (it != bodies_.bodyByObject.end() && !it->second->removed) {
            found = it->second;
            break;
        }
        c.chain.push_back(t);
        doomed = doomed || o.IsDestroying();
    }
    if (found != c.body) {
        DetachCollider(c);
        AttachCollider(c, found);
    } else if (found) {
        found->dirty = true;  // its place in the body may have changed
    }
    c.chainDoomed = doomed;
    c.resolved = true;
    loneAll = true;
}

void Colliders::Poll() {
    if (unresolved || !bodies_.newBodies.empty()) {
        unresolved = false;
        for (auto& cp : colliders) {
            ColliderRec& c = *cp;
            // Say the body is on a car and the collider on a wheel below an axle: the chain is
            // wheel, axle. A new body on the axle is found in that chain, so Resolve runs again
            // and moves the collider from the car to the axle.
            bool again = !c.resolved;
            // A new body between the collider and its old body takes it over.
            for (size_t i = 0; i < bodies_.newBodies.size() && !again; ++i)
                again = std::find(c.chain.begin(), c.chain.end(), bodies_.newBodies[i]) !=
                        c.chain.end();
            if (again) Resolve(c);
        }
    }
    for (ColliderRec* c : meshColliders_) {
        const Mesh* mesh = static_cast<const MeshCollider*>(c->col)->sharedMesh().get();
        if (mesh && mesh->version() != c->sig.meshVersion) Changed(*c);
    }
}

void Colliders::Changed(ColliderRec& c) {
    const ShapeSig sig = SignatureOf(*c.col, c.kind);
    if (sig == c.sig) return;
    if (sig.trigger != c.sig.trigger) loneAll = true;  // its role changes
    c.sig = sig;
    if (c.body) c.body->dirty = true;
    c.shapeStale = true;  // static and trigger shapes are made again
    QueuePlace(c);
}

void Colliders::DropObject(ColliderRec& c) {
    // The object leaves the world before its shape goes, as Bullet keeps plain pointers to both.
    // The shape in turn goes before the parts and triangles it may be built on.
    if (c.object) {
        sim_.dyn->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.shape.reset();
    c.shapeParts.clear();
    c.triangles.reset();
    c.role = ColliderRole::None;
}

void Colliders::SyncLone() {
    if (loneAll) {
        // Bodies, groups or roles changed: every collider may have become or
        // stopped being one of its own.
        loneAll = false;
        for (auto& cp : colliders)
            PlaceLone(*cp);
        placeDirty_.clear();
        return;
    }
    // Only those that moved or changed.
    for (ColliderRec* c : placeDirty_)
        PlaceLone(*c);
    placeDirty_.clear();
}

void Colliders::PlaceLone(ColliderRec& c) {
    const bool moved = c.placeDirty;
    // Cleared ahead of the early returns, or QueuePlace would take the collider for queued and
    // never add it again.
    c.placeDirty = false;
    const bool trigger = c.sig.trigger;
    const bool enabled = c.col->enabled() && !c.chainDoomed;
    // A trigger passes even when it has a body; a solid collider passes only without one, as
    // otherwise it belongs to the body's group.
    const bool lone = enabled && (trigger || (!c.body && c.sig.kind != 0));
    const bool bodyLive = !c.body || (c.body->group && !c.body->excluded);
    if (!lone || !bodyLive) {
        if (c.object) DropObject(c);
        return;
    }
    {
        if (c.object && !c.shapeStale && !moved) return;
        const Transform& t = c.col->transform();
        const glm::mat4 world = t.localToWorldMatrix();
        const Decomposed d = Decompose(world);
        const glm::vec3 scale = glm::abs(d.scale);
        const ColliderRole role = trigger ? ColliderRole::Trigger : ColliderRole::Static;
        // A turning object's scale wobbles in the last bits: only a real change
        // of scale makes the shape again.
        const glm::vec3 scaleChange = glm::abs(scale - c.builtScale);
        // The limit is relative and per axis: built at 2, a scale of 2.00001 keeps the shape and
        // 2.001 makes it again. Small drifts still add up to a rebuild, because builtScale changes
        // only when a build is tried.
        const bool rescaled =
            glm::any(glm::greaterThan(scaleChange, 1e-5f * glm::max(scale, c.builtScale)));
        if (!c.object || c.shapeStale || rescaled || role != c.role) {
            c.shapeStale = false;
            DropObject(c);
            Shapes::Built built;
            // Taking the pose out leaves the scale and any shear for the shape to absorb, so a
            // later move or turn needs only a new world transform.
            const glm::mat4 rel = ToMat(d.pose.inverse()) * world;
            if (!shapes_.BuildShape(c, rel, !trigger, built)) {
                // No object exists now, so the next PlaceLone for this collider tries to build
                // again.
                c.builtScale = scale;
                return;
            }
            c.shape = std::move(built.shape);
            c.shapeParts = std::move(built.parts);
            c.triangles = std::move(built.triangles);
            c.shapeLocal = built.local;
            c.builtScale = scale;
            c.role = role;
            c.object = std::make_unique<btCollisionObject>();
            c.object->setCollisionShape(c.shape.get());
            c.object->setUserPointer(&c);
            // The negative sign tells ColliderAt and MaterialAt that the user pointer is a
            // ColliderRec and not a GroupRec. Uid 7 is stored as -7; a uid of 0 would be read as a
            // group, so uids must start above it.
            c.object->setUserIndex(-static_cast<int>(c.uid));
            c.layer = LayerOf(c.col->gameObject());
            // Set before the object is added, because LayerFilter reads this index as soon as the
            // broadphase looks for pairs.
            c.object->setUserIndex2(c.layer);
            int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
            c.object->setCollisionFlags(flags);
            c.object->setWorldTransform(d.pose * c.shapeLocal);
            c.object->setActivationState(DISABLE_DEACTIVATION);
            if (trigger)
                sim_.dyn->addCollisionObject(c.object.get(), kGroupTrigger, kMaskTrigger);
            else
                sim_.dyn->addCollisionObject(c.object.get(), kGroupStatic, kMaskStatic);
        } else {
            const btTransform pose = d.pose * c.shapeLocal;
            // A ball that only turned (a spinning coin) is where it was.
            const bool same =
                c.sig.kind == 2 && pose.getOrigin() == c.object->getWorldTransform().getOrigin();
            if (!same) {
                c.object->setWorldTransform(pose);
                c.object->setInterpolationWorldTransform(pose);
                // Refreshes the broadphase box at once, so that pairs are found at the new place
                // and not the old one.
                sim_.dyn->updateSingleAabb(c.object.get());
            }
        }
    }
}

}  // namespace engine
