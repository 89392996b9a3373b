#pragma once

// Watches: the transforms the physics watches (a body's object, a collider's
// object) and what is on each, so that a move, a rescale or a reparenting
// reaches the records on it without looking at every transform each step.
//
// Owns the watch records and is the transforms' watcher. Called by
// PhysicsWorld when a body or collider comes or goes; it tells the bodies and
// colliders parts what changed and nothing else.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

struct ColliderRec;

// The records on one watched transform.
struct WatchRec {
    std::vector<BodyRec*> bodies;
    std::vector<ColliderRec*> colliders;
};

struct PhysicsWorld::Impl::Watches final : TransformWatcher {
    Watches(Bodies& bodies, Colliders& colliders) : bodies_(bodies), colliders_(colliders) {}
    ~Watches() { UnwatchAll(); }

    // b or c (or both) is watched on t from now on / no more.
    void Watch(Transform& t, BodyRec* b, ColliderRec* c);
    void Unwatch(Transform& t, BodyRec* b, ColliderRec* c);
    void UnwatchAll();

    void TransformChanged(Transform& watched, const Transform& changed,
                          TransformChange what) override;

  private:
    Bodies& bodies_;
    Colliders& colliders_;
    std::unordered_map<const Transform*, std::unique_ptr<WatchRec>> watches_;
};

}  // namespace engine
