#pragma once

// Contacts: the pairs of colliders touching after each step, their begin and
// end events (collisions and triggers), and handing those to the game.
//
// Owns the touching pairs of the last step and the buffers a step's contacts
// are found in. Called by PhysicsWorld::Impl after Bullet's step, and cleared
// when the Bullet world is made anew. It reads the collider and group records
// and writes none of them.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

// One touching pair of colliders, key (low uid, high uid).
struct PairKey {
    uint32_t a = 0, b = 0;
    // (a, b) in one number, ordered as the pair is: by a, then by b.
    uint64_t Packed() const { return (uint64_t{a} << 32) | b; }
    bool operator<(const PairKey& o) const { return Packed() < o.Packed(); }
    bool operator==(const PairKey& o) const { return Packed() == o.Packed(); }
};

struct TouchPoint {
    PairKey key;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    const btPersistentManifold* manifold = nullptr;
    int point = 0;
    bool aIsBody0 = true;
    int order = 0;  // as found: ties of one pair keep this order
};

struct LivePair {
    PairKey key;
    bool trigger = false;
    Ref<Collider> a, b;
};

struct PhysicsWorld::Impl::Contacts {
    explicit Contacts(Simulation& sim) : sim_(sim) {}

    struct Event {
        bool enter;
        bool trigger;
        Ref<Collider> a, b;
        std::vector<TouchPoint> points;
    };

    // The pairs that began and ended touching in the step just taken, in the
    // order of their keys (begins first, then ends).
    void Find(std::vector<Event>& events);
    // Tells the game: the components of both colliders' objects (and of their
    // bodies' objects) hear each event, unless a collider went or was switched off.
    void Deliver(std::vector<Event>& events);
    // A new Bullet world has no pairs touching.
    void Clear() { touching_.clear(); }

  private:
    void CollectTouches(std::vector<TouchPoint>& out);
    // How fast the collider's body moved at p as the step began: a contact
    // that begins reports the speed it was made with, not what the solver left.
    static glm::vec3 VelocityAt(const ColliderRec& c, const btVector3& p);
    static void Receivers(Collider& c, GameObject* out[2]);
    template <typename F>
    static void Tell(GameObject& o, F&& f) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (comp->isActiveAndEnabled()) f(*comp);
        }
    }
    static Collision MakeCollision(Collider& self, Collider& other, const Event& e, bool selfIsA);

    Simulation& sim_;
    std::vector<LivePair> touching_;  // after the last step, sorted by key
    // Kept between steps so that a step's contacts allocate nothing.
    std::vector<TouchPoint> touchPoints_;
    std::vector<LivePair> nextTouching_;
};

}  // namespace engine
