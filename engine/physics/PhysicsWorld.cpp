
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RowSolver.h"

namespace engine {

// ---------------------------------------------------------------- world

void PhysicsWorld::Impl::MakeSimulation() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = MakeConstraintSolver();
    dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
    dyn->setGravity(ToBt(owner.gravity_));
    dyn->getDispatchInfo().m_deterministicOverlappingPairs = true;
    dyn->setForceUpdateAllAabbs(false);
    dyn->setLatencyMotionStateInterpolation(false);
    dyn->getPairCache()->setOverlapFilterCallback(&layers);
}

void PhysicsWorld::Impl::TearDown() {
    for (auto& j : joints)
        DropConstraint(*j);
    for (auto& g : groups)
        if (g->body) dyn->removeRigidBody(g->body.get());
    groups.clear();
    for (auto& c : colliders)
        DropObject(*c);
    for (auto& b : bodies)
        b->group = nullptr;
    dyn.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

void PhysicsWorld::Impl::ResetSimulation() {
    TearDown();
    MakeSimulation();
    touching.clear();
    topologyDirty = true;
    movesPending = true;
    for (auto& b : bodies)
        b->dirty = true;
    for (auto& c : colliders)
        c->resolved = false;
    unresolved = true;
    loneAll = true;
}

// ---------------------------------------------------------------- bookkeeping

void PhysicsWorld::Impl::Registered() {
    ++registered;
}

void PhysicsWorld::Impl::Unregistered() {
    if (--registered == 0) resetPending = true;
    anyRemoved = true;
    topologyDirty = true;
}

void PhysicsWorld::Impl::PurgeRemoved() {
    if (!anyRemoved) return;
    anyRemoved = false;
    loneAll = true;
    placeDirty.erase(std::remove_if(placeDirty.begin(), placeDirty.end(),
                                    [](const ColliderRec* c) { return c->removed; }),
                     placeDirty.end());
    // Colliders first: their groups and objects go.
    for (auto& c : colliders) {
        if (!c->removed) continue;
        if (c->group) {
            MarkDirty(c->group);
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
    for (auto& b : bodies)
        if (b->dirty)
            b->colliders.erase(std::remove_if(b->colliders.begin(), b->colliders.end(),
                                              [](const ColliderRec* c) { return c->removed; }),
                               b->colliders.end());
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                   [](const auto& c) { return c->removed; }),
                    colliders.end());
    for (auto& j : joints)
        if (j->removed) DropConstraint(*j);
    joints.erase(
        std::remove_if(joints.begin(), joints.end(), [](const auto& j) { return j->removed; }),
        joints.end());
    forces.erase(
        std::remove_if(forces.begin(), forces.end(), [](const auto& f) { return f->removed; }),
        forces.end());
    bool bodyGone = false;
    for (auto& b : bodies) {
        if (!b->removed) continue;
        bodyGone = true;
        if (b->group) DropGroup(b->group);
        for (ColliderRec* c : b->colliders) {
            c->body = nullptr;
            c->resolved = false;
        }
        unresolved = true;
        b->colliders.clear();
    }
    if (bodyGone) {
        for (auto& j : joints)
            if ((j->owner && j->owner->removed) || (j->connected && j->connected->removed)) {
                DropConstraint(*j);
                j->owner = j->connected = nullptr;
                j->active = false;
                j->lastConnected = nullptr;
            }
        for (auto& b : bodies)
            if (b->weldTarget && b->weldTarget->removed) b->weldTarget = nullptr;
        bodies.erase(
            std::remove_if(bodies.begin(), bodies.end(), [](const auto& b) { return b->removed; }),
            bodies.end());
        writeOrderDirty = true;
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::Sync() {
    PurgeRemoved();
    if (resetPending) {
        resetPending = false;
        ResetSimulation();
    }
    if (GameObject::DestroyingChanges() != seenDestroying) {
        seenDestroying = GameObject::DestroyingChanges();
        FindDoomed();
    }
    if (recheckBodies) RecheckBodies();
    PollJoints();
    PollColliders();
    newBodies.clear();
    if (topologyDirty) {
        Regroup();
        topologyDirty = false;
    } else {
        RebuildDirtyGroups();
    }
    hulls.clear();
    piecesMade.clear();
    RefreshWriteOrder();
    RefreshLayers();
    SyncLoneColliders();
    SyncJoints();
    ApplyGameMoves();
    ApplyForces();
}

void PhysicsWorld::Impl::Step(float stepDt) {
    dt = stepDt;
    Sync();
    for (auto& g : groups) {
        g->v0 = g->body->getLinearVelocity();
        g->w0 = g->body->getAngularVelocity();
    }
    dyn->stepSimulation(stepDt, 0, stepDt);
    for (auto& j : joints)
        if (j->constraint && !j->constraint->isEnabled()) {
            j->joint->broken_ = true;
            j->dirty = true;
            jointsDirty = true;
            DropConstraint(*j);
        }
    WriteBack();
    std::vector<Event> events;
    Contacts(events);
    Deliver(events);
}

namespace {

struct Registry {
    std::vector<std::pair<const World*, PhysicsWorld*>> worlds;
};
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    gContactAddedCallback = &CombineMaterials;
    impl_ = std::make_unique<Impl>(*this);
    auto& r = registry().worlds;
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.first == &world; }),
            r.end());
    r.emplace_back(&world, this);
    world.AddSystem(this);
    // Components that went live before the physics existed.
    for (Rigidbody* b : world.FindObjectsOfType<Rigidbody>())
        if (b->isActiveAndEnabled() && !b->physics_) {
            b->physics_ = this;
            Add(*b);
        }
    for (Collider* c : world.FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->physics_) {
            c->physics_ = this;
            Add(*c);
        }
    for (Joint* j : world.FindObjectsOfType<Joint>())
        if (j->isActiveAndEnabled() && !j->physics_) {
            j->physics_ = this;
            Add(*j);
        }
    for (ConstantForce* f : world.FindObjectsOfType<ConstantForce>())
        if (f->isActiveAndEnabled() && !f->physics_) {
            f->physics_ = this;
            Add(*f);
        }
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    auto& r = registry().worlds;
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.second == this; }),
            r.end());
    // The components outlive us: they go back to plain data.
    for (auto& b : impl_->bodies)
        if (!b->removed) {
            Rigidbody& rb = *b->rb;
            rb.velocity_ = Velocity(rb);
            rb.angularVelocity_ = AngularVelocity(rb);
            rb.physics_ = nullptr;
            rb.record_ = nullptr;
        }
    for (auto& c : impl_->colliders)
        if (!c->removed) {
            c->col->physics_ = nullptr;
            c->col->record_ = nullptr;
        }
    for (auto& j : impl_->joints)
        if (!j->removed) {
            j->joint->physics_ = nullptr;
            j->joint->record_ = nullptr;
        }
    for (auto& f : impl_->forces)
        if (!f->removed) f->cf->physics_ = nullptr;
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::For(const World& world) {
    for (const auto& p : registry().worlds)
        if (p.first == &world) return p.second;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return World::HasCurrent() ? For(World::Current()) : nullptr;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    impl_->dyn->setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        b->dirty = true;
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        Log::WarningF("collision layers are 0 to {}; {} and {} are not", kLayerCount - 1, layerA,
                      layerB);
        return;
    }
    if (LayersCollide(layerA, layerB) == collide) return;
    uint32_t* m = impl_->layers.masks;
    if (collide) {
        m[layerA] |= 1u << layerB;
        m[layerB] |= 1u << layerA;
    } else {
        m[layerA] &= ~(1u << layerB);
        m[layerB] &= ~(1u << layerA);
    }
    impl_->layersChanged = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (impl_->layers.masks[layerA] >> layerB) & 1u;
}

int PhysicsWorld::simulatedBodyCount() const {
    return static_cast<int>(impl_->groups.size());
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (!(dt > 0.0f)) return;
    impl_->Step(dt);
    ++steps_;
}

void PhysicsWorld::SyncToSimulation() {
    impl_->Sync();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Add(Rigidbody& body) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &body;
    rec->uid = impl_->nextUid++;
    rec->scale = body.transform().lossyScale();
    rec->depth = DepthOf(body.transform());
    body.record_ = rec.get();
    impl_->Watch(body.transform(), rec.get(), nullptr);
    impl_->seenDestroying = ~0ull;  // it may be going already
    impl_->bodyByObject.emplace(&body.gameObject(), rec.get());
    impl_->newBodies.push_back(&body.transform());
    impl_->movesPending = true;  // it may bring a move asked for before
    ++impl_->bodiesVersion;
    impl_->bodies.push_back(std::move(rec));
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
    auto* rec = static_cast<BodyRec*>(body.record_);
    if (!rec) return;
    // Keep its motion for a later return.
    body.velocity_ = Velocity(body);
    body.angularVelocity_ = AngularVelocity(body);
    rec->removed = true;
    impl_->Unwatch(body.transform(), rec, nullptr);
    ++impl_->bodiesVersion;
    auto it = impl_->bodyByObject.find(&body.gameObject());
    if (it != impl_->bodyByObject.end() && it->second == rec) {
        impl_->bodyByObject.erase(it);
        // Another body on the same object takes over.
        for (auto& b : impl_->bodies)
            if (!b->removed && &b->rb->gameObject() == &body.gameObject()) {
                impl_->bodyByObject.emplace(&body.gameObject(), b.get());
                break;
            }
    }
    body.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Collider& collider) {
    auto rec = std::make_unique<ColliderRec>();
    rec->col = &collider;
    rec->uid = impl_->nextUid++;
    rec->kind = KindOf(collider);
    rec->sig = SignatureOf(collider, rec->kind);
    collider.record_ = rec.get();
    impl_->Watch(collider.transform(), nullptr, rec.get());
    if (rec->kind == 4) impl_->meshColliders.push_back(rec.get());
    impl_->unresolved = true;
    impl_->loneAll = true;
    impl_->colliders.push_back(std::move(rec));
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    auto* rec = static_cast<ColliderRec*>(collider.record_);
    if (!rec) return;
    rec->removed = true;
    impl_->Unwatch(collider.transform(), nullptr, rec);
    auto& meshes = impl_->meshColliders;
    meshes.erase(std::remove(meshes.begin(), meshes.end(), rec), meshes.end());
    collider.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Joint& joint) {
    auto rec = std::make_unique<JointRec>();
    rec->joint = &joint;
    rec->uid = impl_->nextUid++;
    rec->hinge = dynamic_cast<HingeJoint*>(&joint) != nullptr;
    joint.record_ = rec.get();
    impl_->joints.push_back(std::move(rec));
    impl_->jointsChanged = true;
    impl_->jointsDirty = true;
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Joint& joint) {
    auto* rec = static_cast<JointRec*>(joint.record_);
    if (!rec) return;
    rec->removed = true;
    joint.record_ = nullptr;
    impl_->jointsChanged = true;
    impl_->Unregistered();
}

void PhysicsWorld::Add(ConstantForce& force) {
    auto rec = std::make_unique<ForceRec>();
    rec->cf = &force;
    impl_->forces.push_back(std::move(rec));
    impl_->Registered();
}

void PhysicsWorld::Remove(ConstantForce& force) {
    for (auto& f : impl_->forces)
        if (f->cf == &force && !f->removed) {
            f->removed = true;
            impl_->Unregistered();
            return;
        }
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (auto* rec = static_cast<BodyRec*>(body.record_)) rec->dirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (auto* rec = static_cast<ColliderRec*>(collider.record_)) impl_->ColliderChanged(*rec);
}

void PhysicsWorld::MoveQueued() {
    impl_->movesPending = true;
}

void PhysicsWorld::JointChanged(Joint& joint, bool drive) {
    auto* rec = static_cast<JointRec*>(joint.record_);
    if (!rec) return;
    if (drive) {
        impl_->jointsStale = true;
    } else {
        rec->dirty = true;
        impl_->jointsDirty = true;
    }
}

}  // namespace engine
