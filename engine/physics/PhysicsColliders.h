#pragma once

// Colliders: the records of the game's colliders, which body each belongs to
// (found by walking up its object), and the static colliders and triggers,
// which are collision objects of their own.
//
// Owns the collider records, the list of statics and triggers to place again
// and the flags that say which colliders look for their body again. Called by
// PhysicsWorld (registration, setters) and by PhysicsWorld::Impl in the order
// of a sync; the watches tell it of moved transforms, the bodies part of
// bodies that went, and the write-back queues the triggers of moved bodies.

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

struct PhysicsWorld::Impl::Colliders {
    Colliders(Simulation& sim, Shapes& shapes, Bodies& bodies)
        : sim_(sim), shapes_(shapes), bodies_(bodies) {}

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    bool loneAll = true;     // every static and trigger is looked at
    bool unresolved = true;  // some collider looks for its body again

    // Registration (PhysicsWorld::Add / Remove).
    ColliderRec& Add(Collider& collider, uint32_t uid);
    void Remove(ColliderRec& rec);
    // A collider's shape or trigger flag was set.
    void Changed(ColliderRec& c);
    // A watched transform of the collider's object changed (`changed` is the
    // transform that moved: the object's own or a parent's).
    void TransformChanged(ColliderRec& c, const Transform& changed, TransformChange what);
    // The static or trigger is placed (or made) again in the next sync.
    void QueuePlace(ColliderRec& c) {
        if (c.placeDirty) return;
        c.placeDirty = true;
        placeDirty_.push_back(&c);
    }

    // ------------------------------------------------------------ the sync, in order

    // Removed collider records go, with their place in groups and bodies.
    void PurgeRemoved();
    // Colliders whose object or a parent on the way to their body is going at
    // the end of the frame are left out.
    void FindDoomed();
    // Colliders that look for their body again (new bodies, reparenting), and
    // mesh colliders whose mesh changed.
    void Poll();
    // Collision objects put on the layer of their collider's object.
    void ReadLayers();
    // Statics and triggers made, placed or dropped as their colliders are now.
    void SyncLone();

    // Every collision object of its own leaves the Bullet world.
    void DropAllObjects();
    // After a new Bullet world: every collider looks for its body again.
    void Reset();

  private:
    void DetachCollider(ColliderRec& c);
    void AttachCollider(ColliderRec& c, BodyRec* b);
    // Walks the collider's object up to its body (or the root) and notes what it
    // passes, so that a change anywhere on the way is seen cheaply later.
    void Resolve(ColliderRec& c);
    void PlaceLone(ColliderRec& c);
    void DropObject(ColliderRec& c);

    Simulation& sim_;
    Shapes& shapes_;
    Bodies& bodies_;
    std::vector<ColliderRec*> placeDirty_;     // statics and triggers to place or make again
    std::vector<ColliderRec*> meshColliders_;  // their meshes' versions are compared
};

}  // namespace engine
