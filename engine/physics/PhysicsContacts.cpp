// Contacts and triggers: touching pairs after each step, their begin and end
// events, and the combined materials of a contact.
#include "engine/physics/PhysicsContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <algorithm>

#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using Contacts = PhysicsWorld::Impl::Contacts;

// ---------------------------------------------------------------- records

ColliderRec* ColliderAt(const btCollisionObject* o, int index) {
    // A negative user index marks a collider with an object of its own; otherwise the pointer is a
    // group and the index picks the child. Callers must expect null, for an index out of range or
    // a slot that PurgeRemoved emptied.
    if (o->getUserIndex() < 0) return static_cast<ColliderRec*>(o->getUserPointer());
    auto* g = static_cast<GroupRec*>(o->getUserPointer());
    if (!g || index < 0 || index >= static_cast<int>(g->children.size())) return nullptr;
    return g->children[index];
}

GroupRec* GroupOf(const ColliderRec& c) {
    if (c.role == ColliderRole::Child) return c.group;
    // A trigger on a body is not one of the group's children, so its group is reached through the
    // body. Without a body there is none.
    return c.body ? c.body->group : nullptr;
}

// ---------------------------------------------------------------- contacts

void Contacts::CollectTouches(std::vector<TouchPoint>& out) {
    const int n = sim_.dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* mf = sim_.dispatcher->getManifoldByIndexInternal(i);
        const int pts = mf->getNumContacts();
        if (pts == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const bool trig = (o0->getCollisionFlags() | o1->getCollisionFlags()) &
                          btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // Bullet also keeps points that are still slightly apart. At a distance of 0.005 two solid
        // colliders count as touching, but a trigger does not until the distance is 0 or less.
        const float limit = trig ? 0.0f : kContactOffset;
        for (int p = 0; p < pts; ++p) {
            const btManifoldPoint& cp = mf->getContactPoint(p);
            if (cp.getDistance() > limit) continue;
            ColliderRec* c0 = ColliderAt(o0, cp.m_index0);
            ColliderRec* c1 = ColliderAt(o1, cp.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (trig) {
                // A trigger does not see the body it belongs to.
                GroupRec* g0 = GroupOf(*c0);
                // The null test matters: two colliders without a group would otherwise compare
                // equal and be taken for one body.
                if (g0 && g0 == GroupOf(*c1)) continue;
            }
            TouchPoint t;
            t.trigger = trig;
            t.manifold = mf;
            t.point = p;
            // Bullet may list a pair either way round, so a is the collider with the lower uid.
            // With uid 9 as body 0 and uid 4 as body 1, the key is (4, 9), a is collider 4 and
            // aIsBody0 is false.
            t.aIsBody0 = c0->uid < c1->uid;
            t.key = t.aIsBody0 ? PairKey{c0->uid, c1->uid} : PairKey{c1->uid, c0->uid};
            t.a = t.aIsBody0 ? c0 : c1;
            t.b = t.aIsBody0 ? c1 : c0;
            t.order = static_cast<int>(out.size());
            out.push_back(t);
        }
    }
    // `order` is unique, so the sorted order is one and the same however it is found.
    std::sort(out.begin(), out.end(), [](const TouchPoint& x, const TouchPoint& y) {
        // Brings the points of one pair together even when they come from several manifolds, as
        // Find expects. Packed must order keys just as their < does, since Find searches with
        // that.
        const uint64_t kx = x.key.Packed(), ky = y.key.Packed();
        return kx != ky ? kx < ky : x.order < y.order;
    });
}

glm::vec3 Contacts::VelocityAt(const ColliderRec& c, const btVector3& p) {
    GroupRec* g = GroupOf(c);
    if (!g || !g->body) return glm::vec3(0.0f);
    if (g->kinematic)
        return ToGlm(g->body->getVelocityInLocalPoint(p - g->body->getCenterOfMassPosition()));
    // Uses the velocities stored on the group, not Bullet's present ones. With v0 zero, w0 of 2
    // about z and a point 1 along x from the centre, the result is 2 along y.
    return ToGlm(g->v0 + g->w0.cross(p - g->body->getCenterOfMassPosition()));
}

// Compares the sorted pairs of this call with those of the last. If A and B touched before and B
// and C touch now, C gets an enter event, A an exit event and B none. Enter events come first in
// the list.
void Contacts::Find(std::vector<Event>& events) {
    std::vector<TouchPoint>& now = touchPoints_;
    now.clear();
    CollectTouches(now);
    std::vector<LivePair>& next = nextTouching_;
    next.clear();
    size_t i = 0;
    while (i < now.size()) {
        size_t k = i;
        while (k < now.size() && now[k].key == now[i].key)
            ++k;
        const PairKey key = now[i].key;
        // The exit pass below searches for this entry's key again, so the key must keep its value
        // after the entry is moved from.
        auto it = std::lower_bound(touching_.begin(), touching_.end(), key,
                                   [](const LivePair& x, const PairKey& pk) { return x.key < pk; });
        if (it != touching_.end() && it->key == key) {
            // Still touching: the pair goes on as it was.
            next.push_back(std::move(*it));
            // A collider that became a trigger while touching causes no event here, but the later
            // exit is sent as the new kind.
            next.back().trigger = now[i].trigger;
        } else {
            LivePair lp{key, now[i].trigger, Ref<Collider>(now[i].a->col),
                        Ref<Collider>(now[i].b->col)};
            events.push_back({true, lp.trigger, lp.a, lp.b,
                              std::vector<TouchPoint>(now.begin() + i, now.begin() + k)});
            // Pairs are added in key order, so next is sorted too; the search below and the next
            // call depend on it.
            next.push_back(std::move(lp));
        }
        i = k;
    }
    for (const LivePair& old : touching_) {
        auto it = std::lower_bound(next.begin(), next.end(), old.key,
                                   [](const LivePair& x, const PairKey& pk) { return x.key < pk; });
        if (it == next.end() || !(it->key == old.key))
            events.push_back({false, old.trigger, old.a, old.b, {}});
    }
    // The old list becomes the spare buffer, and clearing it keeps its memory for the next call.
    touching_.swap(next);
    next.clear();
}

void Contacts::Receivers(Collider& c, GameObject* out[2]) {
    // A collider on a child object reports to that child and to the body's object. When both are
    // the same object the second slot stays null, so nobody is told twice.
    out[0] = &c.gameObject();
    out[1] = nullptr;
    if (Rigidbody* rb = c.attachedRigidbody())
        if (&rb->gameObject() != out[0]) out[1] = &rb->gameObject();
}

Collision Contacts::MakeCollision(Collider& self, Collider& other, const Event& e, bool selfIsA) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    col.thisCollider = &self;
    const ColliderRec* selfRec = static_cast<const ColliderRec*>(self.record_);
    const ColliderRec* otherRec = static_cast<const ColliderRec*>(other.record_);
    // The points refer to live manifolds, so an event must be delivered before Bullet updates or
    // releases them. Exit events have no points and give an empty contact list.
    for (const TouchPoint& t : e.points) {
        const btManifoldPoint& cp = t.manifold->getContactPoint(t.point);
        // Bullet's normal points from body 1 to body 0.
        const bool selfIsBody0 = (t.aIsBody0 == selfIsA);
        ContactPoint p;
        p.point = ToGlm(selfIsBody0 ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        // The sign is turned when self is body 1, so the normal points from the other collider
        // towards self on both sides.
        p.normal = ToGlm(selfIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        p.separation = cp.getDistance();
        p.thisCollider = &self;
        p.otherCollider = &other;
        col.contacts.push_back(p);
    }
    if (!e.points.empty() && selfRec && otherRec) {
        const btVector3 at = ToBt(col.contacts[0].point);
        // Self minus other, at the first contact: falling at 3 onto a still floor gives -3 along y
        // for the faller and +3 for the floor.
        col.relativeVelocity = VelocityAt(*selfRec, at) - VelocityAt(*otherRec, at);
    }
    return col;
}

void Contacts::Deliver(std::vector<Event>& events) {
    for (Event& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        // A collider that went away or was switched off hears nothing more.
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        if (Doomed(a->gameObject()) || Doomed(b->gameObject())) continue;
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            // Callbacks on the first side may have destroyed either collider, which would leave
            // self and other dangling. The handles are asked again here and before each component
            // is told.
            if (!e.a.Get() || !e.b.Get()) break;
            GameObject* to[2];
            Receivers(self, to);
            if (e.trigger) {
                for (GameObject* o : to)
                    if (o)
                        Tell(*o, [&](Component& c) {
                            if (!e.a.Get() || !e.b.Get()) return;
                            e.enter ? c.OnTriggerEnter(other) : c.OnTriggerExit(other);
                        });
            } else {
                const Collision col = MakeCollision(self, other, e, side == 0);
                for (GameObject* o : to)
                    if (o)
                        Tell(*o, [&](Component& c) {
                            if (!e.a.Get() || !e.b.Get()) return;
                            e.enter ? c.OnCollisionEnter(col) : c.OnCollisionExit(col);
                        });
            }
        }
    }
}

// ---------------------------------------------------------------- materials

namespace {

const PhysicsMaterial& MaterialAt(const btCollisionObjectWrapper* w, int index) {
    // Static because a reference to it is returned and must outlive the call. It serves colliders
    // without a material and children that cannot be found.
    static const PhysicsMaterial fallback;
    const btCollisionObject* o = w->getCollisionObject();
    const ColliderRec* c = nullptr;
    if (o->getUserIndex() < 0) {
        c = static_cast<const ColliderRec*>(o->getUserPointer());
    } else if (auto* g = static_cast<const GroupRec*>(o->getUserPointer())) {
        if (index >= 0 && index < static_cast<int>(g->children.size())) c = g->children[index];
    }
    if (!c || !c->col->sharedMaterial()) return fallback;
    return *c->col->sharedMaterial();
}

}  // namespace

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const PhysicsMaterial& m0 = MaterialAt(w0, index0);
    const PhysicsMaterial& m1 = MaterialAt(w1, index1);
    // Replaces the values Bullet worked out for this point: frictions of 0.4 and 0.8 give 0.6.
    cp.m_combinedFriction = 0.5f * (m0.friction + m1.friction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

}  // namespace engine
