#pragma once

// The simulation behind a PhysicsWorld: a small owner of the parts, each of
// which owns its own state and says in its header who may call it.
//
//   Simulation  the Bullet world and the layer filter    PhysicsSimulation.h
//   Shapes      Bullet shapes made from colliders, and
//               the hulls made during one sync            PhysicsShapes.h
//   Bodies      bodies, welded groups, forces, moves in   PhysicsBodies.h
//   Colliders   collider bookkeeping, statics, triggers   PhysicsColliders.h
//   Watches     the transforms the physics watches        PhysicsWatches.h
//   Joints      fixed joints, hinges and their motors     PhysicsJoints.h
//   Contacts    touching pairs and their events           PhysicsContacts.h
//   WriteBack   simulated poses back into transforms      PhysicsWriteBack.h
//
// The Impl orders the work of a step (Sync, then Bullet's step, then the
// write-back and the contacts) and removes what the game took away, part by
// part. Nothing is looked at every step to find what changed: collider
// setters, the watched transforms and the counters of layer and destroy
// changes say what did, and only that goes into the simulation.
//
// Only engine/physics includes this and the part headers.

#include <cstdint>
#include <memory>

#include "engine/physics/PhysicsWorld.h"

class btRigidBody;

namespace engine {

class Rigidbody;
struct BodyRec;

struct PhysicsWorld::Impl final {
    struct Simulation;
    struct Shapes;
    struct Bodies;
    struct Colliders;
    struct Watches;
    struct Joints;
    struct Contacts;
    struct WriteBack;

    explicit Impl(PhysicsWorld& o);
    ~Impl();

    PhysicsWorld& owner;
    std::unique_ptr<Simulation> sim;
    std::unique_ptr<Shapes> shapes;
    std::unique_ptr<Joints> joints;
    std::unique_ptr<Bodies> bodies;
    std::unique_ptr<Colliders> colliders;
    std::unique_ptr<Watches> watches;
    std::unique_ptr<Contacts> contacts;
    std::unique_ptr<WriteBack> writeBack;

    uint32_t nextUid = 1;  // bodies, colliders and joints, in the order they came
    int registered = 0;    // components in the simulation
    bool resetPending = false;
    bool anyRemoved = false;
    unsigned long long seenDestroying = ~0ull;  // GameObject::DestroyingChanges() last seen
    unsigned long long seenLayerChanges = 0;    // GameObject::LayerChanges() last seen
    float dt = 0.02f;

    // A component came into or left the simulation. When the last one leaves,
    // the Bullet world is made afresh before the next step.
    void Registered();
    void Unregistered();

    // Brings the simulation up to what the game has: called before each step
    // and before a query.
    void Sync();
    // One fixed step: sync, Bullet's step, write-back, contact events.
    void Step(float stepDt);

  private:
    // Records of removed components go, each part its own.
    void PurgeRemoved();
    // Every part takes its Bullet objects out, then the world goes.
    void TearDown();
    void ResetSimulation();
    // Layers of objects that changed layer, and pairs again after the matrix changed.
    void RefreshLayers();
};

}  // namespace engine
