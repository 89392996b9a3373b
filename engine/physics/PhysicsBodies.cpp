// Bodies: the records of bodies and forces, the welded groups they are
// simulated as (one body each, with the compound of their colliders and the
// mass model of the whole), game moves and forces going in, and the state of
// a body as the game reads and sets it. The groups are made in this one file:
// split off, their building came out measurably slower.
#include "engine/physics/PhysicsBodies.h"

#include <algorithm>
#include <unordered_map>

#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsColliders.h"
#include "engine/physics/PhysicsJoints.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using Bodies = PhysicsWorld::Impl::Bodies;

// ---------------------------------------------------------------- registration

BodyRec& Bodies::Add(Rigidbody& body, uint32_t uid) {
    // The record lives on the heap, so the raw pointers kept in the Rigidbody, in bodyByObject and
    // later in groups stay valid when the vector of bodies grows.
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &body;
    rec->uid = uid;
    rec->scale = body.transform().lossyScale();
    rec->depth = DepthOf(body.transform());
    body.record_ = rec.get();
    // emplace leaves an existing entry alone: with two bodies on one object, the first keeps the
    // lookup until Remove hands it over.
    bodyByObject.emplace(&body.gameObject(), rec.get());
    newBodies.push_back(&body.transform());
    movesPending = true;  // it may bring a move asked for before
    // ApplyForces compares this number to know when its cached Rigidbody pointers must be looked
    // up again.
    ++bodiesVersion;
    topologyDirty = true;
    BodyRec& added = *rec;
    bodies.push_back(std::move(rec));
    return added;
}

// Only marks the record. Its group, its colliders and other bodies' welds still point to it, so
// PurgeRemoved unhooks those before it frees the memory. The object is read through rec.rb, so the
// Rigidbody must still exist here.
void Bodies::Remove(BodyRec& rec) {
    rec.removed = true;
    ++bodiesVersion;
    const GameObject& object = rec.rb->gameObject();
    auto it = bodyByObject.find(&object);
    // A second body on the same object is not the one in the map; removing it must leave the first
    // one's entry in place.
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

// Skipping records already marked lets a force that was removed and added again before the purge
// find its new record, not the old one.
bool Bodies::Remove(ConstantForce& force) {
    for (auto& f : forces)
        if (f->cf == &force && !f->removed) {
            f->removed = true;
            return true;
        }
    return false;
}

// A plain move only needs the new pose, which ApplyGameMoves reads. Any other kind of change may
// alter the scale or the depth in the hierarchy, so RecheckBodies has to look at the body as well.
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
    // Records are freed here and not in Remove, so a force can be removed without disturbing the
    // list; until then ApplyForces skips it by its flag.
    forces.erase(
        std::remove_if(forces.begin(), forces.end(), [](const auto& f) { return f->removed; }),
        forces.end());
}

// Takes removed bodies out in two passes: first everything that points to them is unhooked while
// the records still exist, then the records are freed together.
void Bodies::PurgeRemoved(Colliders& colliders) {
    bool bodyGone = false;
    for (auto& b : bodies) {
        if (!b->removed) continue;
        bodyGone = true;
        // Dropping the group clears the group pointer of each member, so a second removed body
        // from the same group finds null and does not drop it twice.
        if (b->group) DropGroup(b->group);
        for (ColliderRec* c : b->colliders) {
            c->body = nullptr;
            c->resolved = false;
        }
        // The colliders outlive their body and have to find a new owner; this flag tells the
        // colliders part there is work to do.
        colliders.unresolved = true;
        b->colliders.clear();
    }
    if (!bodyGone) return;
    // Must come before the erase below, while the removed records can still be read.
    joints_.ForgetRemovedBodies();
    // A weld to a removed body would become a dangling pointer once the records are freed.
    for (auto& b : bodies)
        if (b->weldTarget && b->weldTarget->removed) b->weldTarget = nullptr;
    bodies.erase(
        std::remove_if(bodies.begin(), bodies.end(), [](const auto& b) { return b->removed; }),
        bodies.end());
    ++orderVersion;
}

// Works in both directions: a body that becomes doomed is excluded, and one that is no longer
// doomed comes back. Either change forces a regroup, because Regroup builds its sets from the
// bodies that are not excluded.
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
        // The reference member decides for the whole group, since one simulated body can have only
        // one layer.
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

// Bullet's world holds plain pointers to the bodies, so each one is taken out before clear() frees
// it. The records then lose their group pointers, which would otherwise dangle.
void Bodies::DropAllGroups() {
    for (auto& g : groups)
        if (g->body) sim_.dyn->removeRigidBody(g->body.get());
    groups.clear();
    for (auto& b : bodies)
        b->group = nullptr;
}

// Sets the flags and touches no group. With every body dirty, the next Regroup builds even those
// groups whose members are unchanged.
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
        // The scale is baked into the collision shapes, so a different one means building the
        // group again. A new depth alone only changes the order of the write-back.
        if (s != b.scale) {
            b.scale = s;
            b.dirty = true;
        }
        b.depth = DepthOf(t);
        ++orderVersion;  // the bodies above it may be others
    }
}

BodyRec* Bodies::LiveBody(Rigidbody* rb) const {
    // The world is checked before the cast: a Rigidbody registered elsewhere carries a record that
    // does not belong to these lists.
    if (!rb || !rb->record_ || rb->physics_ != &owner_) return nullptr;
    auto* b = static_cast<BodyRec*>(rb->record_);
    return (b->removed || b->excluded) ? nullptr : b;
}

BodyRec* Bodies::BodyOnObject(const GameObject& o) const {
    auto it = bodyByObject.find(&o);
    if (it == bodyByObject.end()) return nullptr;
    return (it->second->removed || it->second->excluded) ? nullptr : it->second;
}

// One kinematic member is enough to hold the whole welded group, as BuildGroup makes the single
// body kinematic in that case.
bool Bodies::AnyKinematic(const GroupRec& g) {
    for (const BodyRec* m : g.members)
        if (m->rb->isKinematic()) return true;
    return false;
}

void Bodies::MarkDirty(GroupRec* g) {
    for (BodyRec* m : g->members)
        m->dirty = true;
}

// Takes a group out of the world and frees it, after saving the motion and clearing the pointers
// of its colliders and members. The pointer passed in is dead on return, and a loop over groups
// must stop or restart after the call.
void Bodies::DropGroup(GroupRec* g) {
    if (!g) return;
    // The joints go first, while the body they act on still exists.
    joints_.DropOnGroup(g->serial);
    if (g->body) {
        // Members that stay keep their motion for the body made next.
        if (!g->kinematic)
            for (BodyRec* m : g->members)
                if (!m->removed && !m->rb->isKinematic() && !m->rb->restartFromRest_) {
                    const btRigidBody& b = *g->body;
                    const btVector3 at = b.getWorldTransform().getBasis() * m->comInBody;
                    // The velocity at the member's own centre is the group's linear velocity plus
                    // spin cross arm. With no linear velocity, a spin of (0, 2, 0) and an arm of
                    // (1, 0, 0), the member gets (0, 0, -2).
                    m->rb->velocity_ =
                        ToGlm(b.getLinearVelocity() + b.getAngularVelocity().cross(at));
                    m->rb->angularVelocity_ = ToGlm(b.getAngularVelocity());
                }
        sim_.dyn->removeRigidBody(g->body.get());
    }
    // A collider made of several pieces is listed once per piece; after the first pass its group
    // is null and the test skips the repeats. The test also leaves alone a collider that already
    // belongs to another group.
    for (ColliderRec* c : g->children)
        if (c && c->group == g) {
            c->group = nullptr;
            c->childIndex = -1;
            c->role = ColliderRole::None;
        }
    for (BodyRec* m : g->members)
        if (m->group == g) m->group = nullptr;
    groups.erase(
        std::remove_if(groups.begin(), groups.end(), [g](const auto& p) { return p.get() == g; }),
        groups.end());
}

// Finds the welded sets by union-find over weldTarget, keeps groups whose member list is the same,
// builds the sets with a dirty member, then drops what is left over and sorts.
void Bodies::Regroup() {
    // Bodies welded together (fixed joints) become one simulated body.
    std::vector<BodyRec*> live;
    for (auto& b : bodies)
        if (!b->excluded) live.push_back(b.get());
    std::unordered_map<BodyRec*, BodyRec*> parent;
    for (BodyRec* b : live)
        parent[b] = b;
    auto find = [&](BodyRec* b) {
        while (parent[b] != b) {
            // Pointing each visited entry at its grandparent shortens the chain, so later searches
            // take fewer steps.
            parent[b] = parent[parent[b]];
            b = parent[b];
        }
        return b;
    };
    // A target missing from the map is excluded from the simulation, so such a weld joins nothing
    // for now.
    for (BodyRec* b : live)
        if (b->weldTarget && parent.count(b->weldTarget)) {
            BodyRec* x = find(b);
            BodyRec* y = find(b->weldTarget);
            // The smaller uid becomes the root. With 3 welded to 5 and 5 to 9, the first weld
            // hangs 5 under 3 and the second hangs 9 under 3, which gives the one set {3, 5, 9}.
            if (x != y) (x->uid < y->uid ? parent[y] = x : parent[x] = y);
        }
    std::vector<std::vector<BodyRec*>> sets;
    std::unordered_map<BodyRec*, size_t> setOf;
    // Going through the bodies in list order gives each set its members in uid order. The
    // comparison with g->members below and the sorting by members[0] rely on that.
    for (BodyRec* b : live) {
        BodyRec* r = find(b);
        auto it = setOf.find(r);
        if (it == setOf.end()) {
            setOf[r] = sets.size();
            sets.push_back({b});
        } else {
            sets[it->second].push_back(b);
        }
    }
    // Keep groups whose members are the same; rebuild the others.
    std::vector<GroupRec*> keep;
    for (auto& set : sets) {
        // If the first member's group has another member list, a body joined or left, and marking
        // the set dirty makes the loop below build it.
        GroupRec* g = set[0]->group;
        if (g && g->members == set) {
            keep.push_back(g);
        } else {
            for (BodyRec* m : set)
                m->dirty = true;
        }
    }
    // Serials are kept instead of pointers because BuildGroup may free some of these groups
    // meanwhile, and a new group could even get the same address. Serials are not reused.
    std::vector<uint64_t> stale;
    for (auto& g : groups)
        if (std::find(keep.begin(), keep.end(), g.get()) == keep.end()) stale.push_back(g->serial);
    for (auto& set : sets) {
        bool dirty = false;
        for (BodyRec* m : set)
            dirty = dirty || m->dirty;
        if (dirty) BuildGroup(set);
    }
    for (uint64_t serial : stale)
        for (auto& g : groups)
            if (g->serial == serial) {
                // DropGroup erases from the vector being looped over, so the loop has to end right
                // after it. A serial that is not found belongs to a group BuildGroup already
                // dropped.
                DropGroup(g.get());
                break;
            }
    // The excluded bodies are out of the simulation.
    for (auto& b : bodies)
        if (b->excluded && b->group) DropGroup(b->group);
    // BuildGroup appends at the end, so the order by first member uid has to be restored.
    std::sort(groups.begin(), groups.end(),
              [](const auto& x, const auto& y) { return x->members[0]->uid < y->members[0]->uid; });
    ++orderVersion;
}

// Used when the welds are unchanged: the sets are taken from the existing groups without searching
// for them again.
void Bodies::RebuildDirtyGroups() {
    bool anyDirty = false;
    for (const auto& b : bodies)
        anyDirty = anyDirty || b->dirty;
    if (!anyDirty) return;
    std::vector<std::vector<BodyRec*>> sets;
    for (auto& g : groups) {
        bool dirty = false;
        for (BodyRec* m : g->members)
            dirty = dirty || m->dirty;
        // The member list is copied, because BuildGroup frees the group it came from. All sets are
        // collected before the first build for the same reason.
        if (dirty) sets.push_back(g->members);
    }
    // A dirty body without a group becomes a set of its own. An excluded body stays dirty and is
    // built when it returns.
    for (auto& b : bodies)
        if (!b->group && !b->excluded && b->dirty) sets.push_back({b.get()});
    for (auto& set : sets)
        BuildGroup(set);
    if (!sets.empty()) {
        std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) {
            return x->members[0]->uid < y->members[0]->uid;
        });
        ++orderVersion;
    }
}

// Drops the members' old groups, builds the shapes in the reference member's frame, works out the
// centre of mass and inertia of the whole, then makes a Bullet body placed on that centre and its
// principal axes. The set must not be empty.
void Bodies::BuildGroup(const std::vector<BodyRec*>& set) {
    // What the old simulation knew, to carry the motion over.
    BodyRec* ref = set[0];
    // The reference is the first member not welded to another one in the set. If the welds form a
    // ring there is none, and set[0] stays.
    for (BodyRec* m : set)
        if (!m->weldTarget || std::find(set.begin(), set.end(), m->weldTarget) == set.end()) {
            ref = m;
            break;
        }
    // Each old group is listed once, since several members may share it and DropGroup frees it.
    // Dropping also writes the old motion into the Rigidbodies, where the end of this method reads
    // it.
    std::vector<GroupRec*> old;
    for (BodyRec* m : set)
        if (m->group && std::find(old.begin(), old.end(), m->group) == old.end())
            old.push_back(m->group);
    for (GroupRec* g : old)
        DropGroup(g);

    auto g = std::make_unique<GroupRec>();
    g->serial = nextSerial_++;
    joints_.MarkStale();  // hinges on its members are made again
    g->members = set;
    g->ref = ref;
    bool pinned = false;
    g->maxAngular = ref->rb->maxAngularVelocity();
    for (BodyRec* m : set) {
        pinned = pinned || m->pinned;
        g->mass += std::max(0.0f, m->rb->mass());
        // The strictest limit among the members holds for the whole group.
        g->maxAngular = std::min(g->maxAngular, m->rb->maxAngularVelocity());
    }
    g->kinematic = pinned || AnyKinematic(*g);
    // Bullet takes a mass of zero as a body that cannot move, so a dynamic group whose members
    // weigh nothing gets a tiny mass.
    if (!(g->mass > 0.0f)) g->mass = 1e-3f;

    const btTransform refPose = PoseOf(ref->rb->transform());
    const btTransform refPoseInv = refPose.inverse();

    // Children in the reference member's frame, and the mass they carry.
    struct Child {
        ColliderRec* c;
        Shapes::Built built;
        float mass;
    };
    std::vector<Child> kids;
    // This only sizes the reservation. It also counts colliders that are skipped below, so it can
    // be larger than the number of children made.
    size_t expected = 0;
    for (BodyRec* m : set)
        for (ColliderRec* c : m->colliders)
            expected += c->sig.kind == 5
                            ? static_cast<size_t>(
                                  static_cast<const ConvexPiecesCollider*>(c->col)->pieceCount())
                            : 1;
    kids.reserve(expected);
    struct PointMass {
        btVector3 at;
        float mass;
    };
    std::vector<PointMass> points;
    std::vector<btVector3> memberComRef(set.size());
    std::vector<btTransform> memberPose(set.size());
    for (size_t mi = 0; mi < set.size(); ++mi) {
        BodyRec* m = set[mi];
        const size_t first = kids.size();
        float volume = 0.0f;
        memberPose[mi] = PoseOf(m->rb->transform());
        // Shapes are made in the member's own frame (its scale baked in)
        // and placed from there into the reference member's frame.
        const btTransform memberRef = refPoseInv * memberPose[mi];
        // Taking the rigid pose out of the full matrix leaves the scale. For a body at (5, 0, 0)
        // with scale 2, a collider child at local x = 1 comes out at x = 2 in the member's frame.
        const glm::mat4 memberScale =
            ToMat(memberPose[mi].inverse()) * m->rb->transform().localToWorldMatrix();
        for (ColliderRec* c : m->colliders) {
            // Triggers and disabled colliders give the body neither shape nor mass.
            if (c->removed || c->chainDoomed || c->sig.trigger || !c->col->enabled()) continue;
            // Down from the member through the collider's own parents.
            glm::mat4 rel = memberScale;
            // The chain is walked from its last entry to its first, so chain[0] is applied last,
            // nearest to the shape. An empty chain leaves rel as it is.
            for (size_t i = c->chain.size(); i-- > 0;)
                rel = rel * LocalMatrix(*c->chain[i]);
            if (c->sig.kind == 5) {
                // Each piece a child of its own, all of them this collider.
                std::vector<Shapes::Built> pieces;
                shapes_.BuildPieces(*c, rel, pieces);
                for (Shapes::Built& b : pieces) {
                    Child k{c, std::move(b), 0.0f};
                    k.built.local = memberRef * k.built.local;
                    volume += k.built.volume;
                    kids.push_back(std::move(k));
                }
                continue;
            }
            Child k{c, {}, 0.0f};
            // A collider for which no shape could be built is left out and adds nothing to the
            // volume.
            if (!shapes_.BuildShape(*c, rel, false, k.built)) continue;
            k.built.local = memberRef * k.built.local;
            volume += k.built.volume;
            kids.push_back(std::move(k));
        }
        const float mm = std::max(0.0f, m->rb->mass());
        btVector3 com(0, 0, 0);
        // No child was added for this member, so its whole mass sits at its origin as a point.
        if (kids.size() == first) {
            points.push_back({memberRef.getOrigin(), mm});
            com = memberRef.getOrigin();
        } else {
            float wsum = 0.0f;
            for (size_t i = first; i < kids.size(); ++i) {
                // The member's mass is shared out by volume: volumes 3 and 1 with a mass of 8 give
                // 6 and 2. Without any volume the children get equal parts, which avoids a
                // division by zero.
                const float share = volume > 0 ? kids[i].built.volume / volume
                                               : 1.0f / static_cast<float>(kids.size() - first);
                kids[i].mass = mm * share;
                com += kids[i].built.local.getOrigin() * share;
                wsum += share;
            }
            if (wsum > 0) com /= wsum;
        }
        memberComRef[mi] = com;
    }

    // Mass properties: centre of mass and principal axes of the whole.
    btVector3 com(0, 0, 0);
    float total = 0.0f;
    // The centre is the average of the positions weighted by mass: 6 at x = 0 and 2 at x = 4 give
    // x = 1. If nothing has mass, the first child's position is used, or the reference origin when
    // there are no children.
    for (const Child& k : kids) {
        com += k.built.local.getOrigin() * k.mass;
        total += k.mass;
    }
    for (const PointMass& p : points) {
        com += p.at * p.mass;
        total += p.mass;
    }
    if (total > 0)
        com /= total;
    else if (!kids.empty())
        com = kids[0].built.local.getOrigin();
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The parallel axis theorem: a mass away from the centre adds to the inertia about the axes it
    // is distant from. A mass of 2 at d = (3, 0, 0) adds 0 to xx and 18 to both yy and zz.
    auto addParallel = [&](const btVector3& at, float mass) {
        const btVector3 d = at - com;
        const btScalar dd = d.length2();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                tensor[r][c] += mass * ((r == c ? dd : 0) - d[r] * d[c]);
    };
    for (const Child& k : kids) {
        btVector3 li(0, 0, 0);
        // Bullet gives the inertia along the shape's own axes, so it is turned into the reference
        // frame below before it can be summed with the others.
        k.built.shape->calculateLocalInertia(k.mass, li);
        const btMatrix3x3& b = k.built.local.getBasis();
        btMatrix3x3 diag(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
        const btMatrix3x3 rotated = b * diag * b.transpose();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                tensor[r][c] += rotated[r][c];
        addParallel(k.built.local.getOrigin(), k.mass);
    }
    for (const PointMass& p : points) {
        // A body without colliders is taken as a small ball.
        const float radius = kids.empty() && points.size() == 1 ? 0.5f : 0.1f;
        const float i = 0.4f * p.mass * radius * radius;
        for (int r = 0; r < 3; ++r)
            tensor[r][r] += i;
        addParallel(p.at, p.mass);
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    btMatrix3x3 diag = tensor;
    // Bullet stores inertia as three numbers along the body's axes, so the tensor is made diagonal
    // and the rotation found here becomes the orientation of the body frame.
    diag.diagonalize(axes, btScalar(1e-7), 24);
    btVector3 inertia(diag[0][0], diag[1][1], diag[2][2]);
    // Scale to the body's mass (children shares already sum to it, but a
    // body of zero mass still needs sane numbers).
    if (total > 0 && std::abs(total - g->mass) > 1e-6f) inertia *= g->mass / total;
    for (int i = 0; i < 3; ++i)
        if (!(inertia[i] > 1e-7f)) inertia[i] = 1e-7f;
    // A Bullet body turns about its own origin, so the frame is put on the centre of mass. Child
    // poses, member offsets and member centres are all stored relative to it.
    const btTransform principal(axes, com);
    const btTransform principalInv = principal.inverse();

    g->compound = std::make_unique<Compound>(static_cast<int>(kids.size()));
    g->children.reserve(kids.size());
    g->shapes.reserve(kids.size());
    for (Child& k : kids) {
        // The compound keeps only a plain pointer; g->shapes takes ownership a few lines down and
        // must live as long as the compound is in use.
        g->compound->addChildShape(principalInv * k.built.local, k.built.shape.get());
        k.c->group = g.get();
        // Children are pushed in the same order as into the compound, so an index Bullet reports
        // can be used in g->children. For a collider of several pieces, childIndex ends up as that
        // of its last piece.
        k.c->childIndex = static_cast<int>(g->children.size());
        k.c->role = ColliderRole::Child;
        g->children.push_back(k.c);
        g->shapes.push_back(std::move(k.built.shape));
    }
    for (size_t mi = 0; mi < set.size(); ++mi) {
        BodyRec* m = set[mi];
        m->group = g.get();
        // Body pose times offset gives the member's pose; member pose times the inverse gives the
        // body's. ApplyGameMoves uses both directions.
        m->offset = principalInv * (refPoseInv * memberPose[mi]);
        m->comInBody = principalInv * memberComRef[mi];
        m->dirty = false;
        m->moved = false;
        const Transform* parent = m->rb->transform().parent();
        m->followsParent = false;
        for (BodyRec* o : set)
            m->followsParent = m->followsParent || (parent && &o->rb->transform() == parent);
        m->builtLocalStamp = m->rb->transform().LocalStamp();
    }

    const btTransform bodyPose = refPose * principal;
    // Kinematic bodies need zero mass and inertia in Bullet, whatever g->mass says.
    btRigidBody::btRigidBodyConstructionInfo info(g->kinematic ? 0.0f : g->mass, nullptr,
                                                  g->compound.get(),
                                                  g->kinematic ? btVector3(0, 0, 0) : inertia);
    info.m_startWorldTransform = bodyPose;
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    // Bullet multiplies the velocity by (1 - damping) to the power of the time step, so this form
    // makes it fall as exp(-drag * t). A drag of 1 gives a damping of about 0.632 and leaves 37
    // percent after one second.
    info.m_linearDamping = std::clamp(1.0f - std::exp(-ref->rb->drag()), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(1.0f - std::exp(-ref->rb->angularDrag()), 0.0f, 1.0f);
    g->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *g->body;
    body.setUserPointer(g.get());
    body.setUserIndex(static_cast<int>(ref->uid));
    g->layer = LayerOf(ref->rb->gameObject());
    body.setUserIndex2(g->layer);
    body.setCollisionFlags(body.getCollisionFlags() |
                           btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                           (g->kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
    // The body never falls asleep, so forces and velocities set later act without waking it first.
    body.setActivationState(DISABLE_DEACTIVATION);
    body.setSleepingThresholds(0, 0);
    const unsigned frozen = ref->rb->constraints();
    // A factor of 0 blocks motion along that world axis. The reference member's constraints hold
    // for the whole group; those of other members are not read.
    body.setLinearFactor(btVector3(frozen & FreezePositionX ? 0 : 1,
                                   frozen & FreezePositionY ? 0 : 1,
                                   frozen & FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(frozen & FreezeRotationX ? 0 : 1,
                                    frozen & FreezeRotationY ? 0 : 1,
                                    frozen & FreezeRotationZ ? 0 : 1));
    bool continuous = false;
    for (BodyRec* m : set)
        continuous =
            continuous || m->rb->collisionDetectionMode() == CollisionDetectionMode::Continuous;
    if (continuous && !kids.empty()) {
        btVector3 lo, hi;
        g->compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = hi - lo;
        // The thinnest side decides when the sweep starts. Extents of 1 x 0.2 x 2 give a threshold
        // of 0.1 and a sphere radius of 0.06; the lower bound keeps both above zero for flat
        // shapes.
        const float thin = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        body.setCcdMotionThreshold(0.5f * thin);
        body.setCcdSweptSphereRadius(0.3f * thin);
    }
    if (g->kinematic) {
        sim_.dyn->addRigidBody(&body, kGroupKinematic, kMaskKinematic);
    } else {
        sim_.dyn->addRigidBody(&body, kGroupDynamic, kMaskDynamic);
        float gravityMass = 0.0f;
        for (BodyRec* m : set)
            if (m->rb->useGravity()) gravityMass += std::max(0.0f, m->rb->mass());
        // Members that ignore gravity lighten the pull on the whole: 3 with gravity and 1 without
        // give a share of 0.75.
        const float share = g->mass > 0 ? gravityMass / g->mass : 0.0f;
        // Has to follow addRigidBody, which gives the body the world's gravity. The flag below
        // keeps a partial share from being overwritten when the world's gravity is set later.
        body.setGravity(ToBt(owner_.gravity_ * share));
        if (share != 1.0f) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The motion it had (kept when its old body went, or set by game
        // code), taken at the reference member's centre of mass.
        const btVector3 newCom = body.getCenterOfMassPosition();
        const Rigidbody& r = *ref->rb;
        for (BodyRec* m : set)
            m->rb->restartFromRest_ = false;
        const btVector3 w = ToBt(r.angularVelocity_);
        const btVector3 refCom = bodyPose * ref->comInBody;
        // The stored velocity belongs to the reference member's centre, while Bullet wants that of
        // the group's centre, so the spin over the distance between them is added. This is the
        // reverse of the step in DropGroup.
        body.setLinearVelocity(ToBt(r.velocity_) + w.cross(newCom - refCom));
        body.setAngularVelocity(w);
    }
    groups.push_back(std::move(g));
}

// Carries poses set by game code into the Bullet bodies, then the move targets, so a target asked
// for in the same step wins over a transform that was set.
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
        // A dynamic group counts as moved on each step, a kinematic one only when something below
        // moves it.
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
            // Setting both transforms makes this a jump: Bullet derives a kinematic body's
            // velocity from the difference between them, and here there is none.
            body.setInterpolationWorldTransform(pose);
            sim_.dyn->updateSingleAabb(&body);
            for (BodyRec* m : g.members)
                m->moved = false;
            if (g.kinematic) g.moved = true;
        }
        for (BodyRec* m : g.members) {
            Rigidbody& rb = *m->rb;
            if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) continue;
            // Starts from where the member is now, so a move with only a position keeps the
            // rotation, and the other way round.
            const btTransform now = body.getWorldTransform() * m->offset;
            btTransform target = now;
            if (rb.hasMovePosition_) target.setOrigin(ToBt(rb.movePosition_));
            if (rb.hasMoveRotation_) target.setRotation(ToBt(glm::normalize(rb.moveRotation_)));
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            const btTransform pose = target * m->offset.inverse();
            body.setWorldTransform(pose);
            // For a kinematic body the old interpolation transform stays, so Bullet sees the
            // distance covered and gives the body a velocity that pushes what it touches.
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
        // The component lookup is repeated only after a body came, went, or left or rejoined the
        // simulation. A force on an object without a Rigidbody keeps null and is skipped.
        if (fp->bodiesVersion != bodiesVersion) {
            fp->rb = cf.gameObject().GetComponent<Rigidbody>();
            fp->bodiesVersion = bodiesVersion;
        }
        Rigidbody* rb = fp->rb;
        if (!rb) continue;
        // The body's rotation only for forces that turn with it.
        if (cf.relativeForce == glm::vec3(0.0f) && cf.relativeTorque == glm::vec3(0.0f)) {
            // Constant forces are added to the pending sums, so they and whatever is already
            // pending reach Bullet together in the loop below.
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
            // The arm runs from the group's centre to the member's own, so a force on one member
            // of a welded group also turns the whole.
            const btVector3 rel = body.getWorldTransform().getBasis() * b.comInBody;
            body.applyForce(ToBt(rb.pendingForce_), rel);
            body.applyTorque(ToBt(rb.pendingTorque_));
        }
        // Cleared even when nothing was applied: forces on kinematic or unsimulated bodies are
        // dropped and do not build up until the body is free.
        rb.pendingForce_ = glm::vec3(0.0f);
        rb.pendingTorque_ = glm::vec3(0.0f);
    }
}

BodyRec* Bodies::RecOf(const Rigidbody& body) {
    return static_cast<BodyRec*>(body.record_);
}

// Null means the velocity has to be read from or written to the Rigidbody's own fields; the state
// methods below branch on that.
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
        // Without a point the impulse acts at this member's centre, which in a welded group may
        // lie away from the group's centre and then adds spin.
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
    // The field is written in either case, so the value is there for BuildGroup if the body is not
    // simulated yet.
    body.velocity_ = v;
    if (btRigidBody* b = Impl::Bodies::Free(body)) {
        const btVector3 at =
            b->getWorldTransform().getBasis() * Impl::Bodies::RecOf(body)->comInBody;
        // Taking the spin's part away first makes Velocity return exactly v for this member, up to
        // rounding. The other members of the group change speed with it.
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
        // The velocity was read above while the old spin was still set; read after this call, it
        // would already include the new spin.
        b->setAngularVelocity(ToBt(w));
        const btVector3 at =
            b->getWorldTransform().getBasis() * Impl::Bodies::RecOf(body)->comInBody;
        b->setLinearVelocity(ToBt(v) - ToBt(w).cross(at));
    }
}

glm::vec3 PhysicsWorld::CenterOfMass(const Rigidbody& body) const {
    const BodyRec* rec = Impl::Bodies::RecOf(body);
    // Free is not used here because a kinematic body has a centre of mass too. Without a simulated
    // body, the object's position stands for it.
    if (rec && rec->group && rec->group->body)
        return ToGlm(rec->group->body->getWorldTransform() * rec->comInBody);
    return body.transform().position();
}

}  // namespace engine
