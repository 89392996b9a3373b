// Watches: moved, rescaled and reparented transforms reach the bodies and
// colliders on them.
#include "engine/physics/PhysicsWatches.h"

#include <algorithm>

#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsColliders.h"

namespace engine {

using Watches = PhysicsWorld::Impl::Watches;

// The watcher data is the WatchRec that Watch handed over with SetWatcher, so the cast is valid
// for as long as the transform has this watcher.
void Watches::TransformChanged(Transform& watched, const Transform& changed, TransformChange what) {
    const auto* w = static_cast<const WatchRec*>(watched.watcherData());
    for (BodyRec* b : w->bodies)
        bodies_.TransformChanged(*b, what);
    for (ColliderRec* c : w->colliders)
        colliders_.TransformChanged(*c, changed, what);
}

void Watches::Watch(Transform& t, BodyRec* b, ColliderRec* c) {
    std::unique_ptr<WatchRec>& w = watches_[&t];
    // A transform gets one record however many bodies and colliders sit on it, so SetWatcher runs
    // only for the first of them.
    if (!w) {
        w = std::make_unique<WatchRec>();
        t.SetWatcher(this, w.get());
    }
    if (b) w->bodies.push_back(b);
    if (c) w->colliders.push_back(c);
}

void Watches::Unwatch(Transform& t, BodyRec* b, ColliderRec* c) {
    auto it = watches_.find(&t);
    if (it == watches_.end()) return;
    WatchRec& w = *it->second;
    // Watch never stores null, so the argument the caller left null matches nothing in its list.
    w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), b), w.bodies.end());
    w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), c), w.colliders.end());
    if (w.bodies.empty() && w.colliders.empty()) {
        // The transform holds a raw pointer to the record, so it has to let go before the erase
        // frees it.
        t.SetWatcher(nullptr, nullptr);
        watches_.erase(it);
    }
}

void Watches::UnwatchAll() {
    for (auto& [t, w] : watches_)
        const_cast<Transform*>(t)->SetWatcher(nullptr, nullptr);
    watches_.clear();
}

}  // namespace engine
