// The world: the parts of the simulation, the order of a step, and the
// PhysicsWorld's registration of components.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsColliders.h"
#include "engine/physics/PhysicsContacts.h"
#include "engine/physics/PhysicsJoints.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/PhysicsSimulation.h"
#include "engine/physics/PhysicsWatches.h"
#include "engine/physics/PhysicsWriteBack.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---------------------------------------------------------------- the parts

PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o),
      sim(std::make_unique<Simulation>()),
      shapes(std::make_unique<Shapes>()),
      joints(std::make_unique<Joints>(*sim)),
      bodies(std::make_unique<Bodies>(o, *sim, *shapes, *joints)),
      colliders(std::make_unique<Colliders>(*sim, *shapes, *bodies)),
      watches(std::make_unique<Watches>(*bodies, *colliders)),
      contacts(std::make_unique<Contacts>(*sim)),
      writeBack(std::make_unique<WriteBack>()) {
    // The parts above only receive references to the simulation. Its Bullet world does not exist
    // until this call, which needs gravity_ to be initialized already; it is declared before
    // impl_.
    sim->Make(owner.gravity_);
}

PhysicsWorld::Impl::~Impl() {
    TearDown();
    watches->UnwatchAll();
}

// Taken apart from the dependent end: joints refer to bodies, and groups and lone objects sit in
// the Bullet world, so that world goes last. The component records stay, which lets
// ResetSimulation build on them again.
void PhysicsWorld::Impl::TearDown() {
    joints->DropAll();
    bodies->DropAllGroups();
    colliders->DropAllObjects();
    sim->Destroy();
}

// The new world gets the gravity last set, not the default. Contacts, bodies and colliders then
// drop what they remember of the old one.
void PhysicsWorld::Impl::ResetSimulation() {
    TearDown();
    sim->Make(owner.gravity_);
    contacts->Clear();
    bodies->Reset();
    colliders->Reset();
}

void PhysicsWorld::Impl::Registered() {
    ++registered;
}

void PhysicsWorld::Impl::Unregistered() {
    // Only a mark: the rebuild waits for the next Sync. Registered does not take it back, so a
    // count going 1, 0, 1 between two steps still rebuilds the simulation.
    if (--registered == 0) resetPending = true;
    anyRemoved = true;
    bodies->topologyDirty = true;
}

void PhysicsWorld::Impl::PurgeRemoved() {
    if (!anyRemoved) return;
    anyRemoved = false;
    // Colliders first: their groups and objects go.
    colliders->PurgeRemoved();
    joints->PurgeRemoved();
    bodies->PurgeRemovedForces();
    bodies->PurgeRemoved(*colliders);
}

void PhysicsWorld::Impl::RefreshLayers() {
    const unsigned long long changes = GameObject::LayerChanges();
    // A changed counter means some object somewhere changed layer, so both parts read their layers
    // again. While layersChanged is set, SetLayer skips the refresh of a single proxy, because
    // RefreshPairs below then refreshes all of them once.
    if (changes != seenLayerChanges) {
        seenLayerChanges = changes;
        bodies->ReadLayers();
        colliders->ReadLayers();
    }
    sim->RefreshPairs();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::Sync() {
    // Removed records go before a pending reset, so the reset only meets records that are still in
    // use.
    PurgeRemoved();
    if (resetPending) {
        resetPending = false;
        ResetSimulation();
    }
    if (GameObject::DestroyingChanges() != seenDestroying) {
        seenDestroying = GameObject::DestroyingChanges();
        if (bodies->FindDoomed()) colliders->loneAll = true;
        colliders->FindDoomed();
    }
    if (bodies->recheckBodies) bodies->RecheckBodies();
    joints->Poll(*bodies);
    colliders->Poll();
    bodies->newBodies.clear();
    // A topology change (a component left, a collider or joint came) can move colliders and bodies
    // between groups, so the groups are worked out again. Otherwise only the groups marked dirty
    // are rebuilt.
    if (bodies->topologyDirty) {
        bodies->Regroup();
        bodies->topologyDirty = false;
    } else {
        bodies->RebuildDirtyGroups();
    }
    shapes->Clear();
    // Needs the finished groups, since the write order is read from their members. It returns at
    // once while orderVersion is unchanged.
    writeBack->Refresh(*bodies);
    RefreshLayers();
    colliders->SyncLone();
    joints->Sync(dt);
    bodies->ApplyGameMoves();
    bodies->ApplyForces();
}

void PhysicsWorld::Impl::Step(float stepDt) {
    // Kept in a member because Sync hands it to the joints; a SyncToSimulation between steps uses
    // the length of the last step.
    dt = stepDt;
    Sync();
    bodies->KeepVelocities();
    // With zero substeps Bullet advances once by exactly stepDt, with no splitting into fixed
    // steps and no time carried over to the next call.
    sim->dyn->stepSimulation(stepDt, 0, stepDt);
    joints->FindBroken();
    // Poses are written before the callbacks are delivered, so game code in a callback reads
    // transforms that match this step.
    writeBack->Run(*bodies, *colliders);
    std::vector<Contacts::Event> events;
    // The events are all gathered before the first is delivered, so what a callback changes cannot
    // disturb the search.
    contacts->Find(events);
    contacts->Deliver(events);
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
    // This is a Bullet global, shared by all physics worlds in the process; each constructor sets
    // the same function.
    gContactAddedCallback = &CombineMaterials;
    impl_ = std::make_unique<Impl>(*this);
    auto& r = registry().worlds;
    // An entry left under the same World address is replaced, so For finds the newest physics of
    // that world.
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
    // Matched by this and not by the World, so that a newer physics registered for the same World
    // keeps its entry.
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.second == this; }),
            r.end());
    // The components outlive us: they go back to plain data.
    for (auto& b : impl_->bodies->bodies)
        if (!b->removed) {
            Rigidbody& rb = *b->rb;
            // The velocities are read through the record and the simulation, so this comes before
            // the pointers are cleared and before impl_ goes.
            rb.velocity_ = Velocity(rb);
            rb.angularVelocity_ = AngularVelocity(rb);
            rb.physics_ = nullptr;
            rb.record_ = nullptr;
        }
    for (auto& c : impl_->colliders->colliders)
        if (!c->removed) {
            c->col->physics_ = nullptr;
            c->col->record_ = nullptr;
        }
    for (auto& j : impl_->joints->joints)
        if (!j->removed) {
            j->joint->physics_ = nullptr;
            j->joint->record_ = nullptr;
        }
    for (auto& f : impl_->bodies->forces)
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
    // The value in gravity_ serves later rebuilds. Bullet passes a new world gravity only to
    // bodies that are awake, so the records are marked dirty as well.
    impl_->sim->dyn->setGravity(ToBt(g));
    for (auto& b : impl_->bodies->bodies)
        b->dirty = true;
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        Log::WarningF("collision layers are 0 to {}; {} and {} are not", kLayerCount - 1, layerA,
                      layerB);
        return;
    }
    // Setting what already holds stops here, as a set layersChanged costs a refresh of every proxy
    // in the world.
    if (LayersCollide(layerA, layerB) == collide) return;
    uint32_t* m = impl_->sim->layers.masks;
    if (collide) {
        // Both masks are kept in step, so the answer does not depend on the order of the layers.
        // For layers 3 and 5, bit 5 of masks[3] and bit 3 of masks[5] are set.
        m[layerA] |= 1u << layerB;
        m[layerB] |= 1u << layerA;
    } else {
        m[layerA] &= ~(1u << layerB);
        m[layerB] &= ~(1u << layerA);
    }
    // The pairs are refreshed in the next sync, so several changes in a row cost one pass.
    impl_->sim->layersChanged = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    // Besides answering false for unknown layers, this keeps the index and the shift below within
    // the 32 bits of a mask.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (impl_->sim->layers.masks[layerA] >> layerB) & 1u;
}

int PhysicsWorld::simulatedBodyCount() const {
    // Counts groups, not components: three bodies welded together add one.
    return static_cast<int>(impl_->bodies->groups.size());
}

void PhysicsWorld::PhysicsStep(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative times; such a
    // call does not count as a step.
    if (!(dt > 0.0f)) return;
    impl_->Step(dt);
    ++steps_;
}

void PhysicsWorld::SyncToSimulation() {
    impl_->Sync();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Add(Rigidbody& body) {
    BodyRec& rec = impl_->bodies->Add(body, impl_->nextUid++);
    impl_->watches->Watch(body.transform(), &rec, nullptr);
    // A value the counter does not hold makes the next Sync look for doomed objects even if
    // nothing was destroyed since.
    impl_->seenDestroying = ~0ull;  // it may be going already
    impl_->Registered();
}

void PhysicsWorld::Remove(Rigidbody& body) {
    auto* rec = static_cast<BodyRec*>(body.record_);
    // No record means the body is not registered, so a second Remove changes nothing and the
    // registered count stays right.
    if (!rec) return;
    // Keep its motion for a later return.
    body.velocity_ = Velocity(body);
    // Read while record_ is still set, as the simulation holds the current motion until then.
    body.angularVelocity_ = AngularVelocity(body);
    impl_->watches->Unwatch(body.transform(), rec, nullptr);
    impl_->bodies->Remove(*rec);
    body.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Collider& collider) {
    ColliderRec& rec = impl_->colliders->Add(collider, impl_->nextUid++);
    impl_->watches->Watch(collider.transform(), nullptr, &rec);
    impl_->Registered();
    // The new collider may belong to the shape of a body above it, so the groups are formed again
    // in the next sync.
    impl_->bodies->topologyDirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    auto* rec = static_cast<ColliderRec*>(collider.record_);
    if (!rec) return;
    impl_->watches->Unwatch(collider.transform(), nullptr, rec);
    impl_->colliders->Remove(*rec);
    collider.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Joint& joint) {
    impl_->joints->Add(joint, impl_->nextUid++);
    impl_->Registered();
    impl_->bodies->topologyDirty = true;
}

void PhysicsWorld::Remove(Joint& joint) {
    auto* rec = static_cast<JointRec*>(joint.record_);
    if (!rec) return;
    impl_->joints->Remove(*rec);
    impl_->Unregistered();
}

void PhysicsWorld::Add(ConstantForce& force) {
    impl_->bodies->Add(force);
    impl_->Registered();
}

void PhysicsWorld::Remove(ConstantForce& force) {
    // The count drops only if the force was known here; an extra decrement would bring on a reset
    // while components are still live.
    if (impl_->bodies->Remove(force)) impl_->Unregistered();
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    // Without a record nothing needs marking. With one, the change reaches Bullet in a later sync,
    // and several setters in a row share that one update.
    if (auto* rec = static_cast<BodyRec*>(body.record_)) rec->dirty = true;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (auto* rec = static_cast<ColliderRec*>(collider.record_)) impl_->colliders->Changed(*rec);
}

void PhysicsWorld::MoveQueued() {
    // Only raises a flag; the moves wait for ApplyGameMoves near the end of the next sync, when
    // the groups are up to date.
    impl_->bodies->movesPending = true;
}

void PhysicsWorld::JointChanged(Joint& joint, bool drive) {
    if (auto* rec = static_cast<JointRec*>(joint.record_)) impl_->joints->Changed(*rec, drive);
}

}  // namespace engine
