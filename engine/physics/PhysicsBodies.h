#pragma once

// Bodies: the records of Rigidbodies and constant forces, the welded groups
// they are simulated as (one Bullet body each, with its compound and mass
// model), and what goes in before a step: game moves, kinematic targets and
// forces.
//
// Owns the body, group and force records and the flags that say what of them
// changed. Called by PhysicsWorld (registration, body state) and by
// PhysicsWorld::Impl in the order of a sync; the joints part marks bodies
// dirty and sets their welds, the colliders part marks bodies dirty, the
// watches tell it of moved transforms and the write-back of moved children.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

struct PhysicsWorld::Impl::Bodies {
    Bodies(const PhysicsWorld& owner, Simulation& sim, Shapes& shapes, Joints& joints)
        : owner_(owner), sim_(sim), shapes_(shapes), joints_(joints) {}

    std::vector<std::unique_ptr<BodyRec>> bodies;  // by uid
    std::vector<std::unique_ptr<ForceRec>> forces;
    std::vector<std::unique_ptr<GroupRec>> groups;  // by first member uid
    std::unordered_map<const GameObject*, BodyRec*> bodyByObject;
    std::vector<const Transform*> newBodies;  // objects that got a body since the last step

    bool topologyDirty = true;   // bodies, welds or roles changed: groups are found again
    bool recheckBodies = false;  // some body was rescaled or reparented
    // Some body's transform was set by game code, or a kinematic move asked for.
    bool movesPending = true;
    // Changes when a body comes, goes, or leaves or rejoins the simulation.
    unsigned long long bodiesVersion = 1;
    // Changes when groups, their members or the bodies' depths changed (the
    // write-back orders its writes again).
    unsigned long long orderVersion = 1;

    // Registration (PhysicsWorld::Add / Remove).
    BodyRec& Add(Rigidbody& body, uint32_t uid);
    void Remove(BodyRec& rec);
    ForceRec& Add(ConstantForce& force);
    bool Remove(ConstantForce& force);  // false: not one of ours

    // A watched transform of the body's object changed.
    void TransformChanged(BodyRec& b, TransformChange what);

    // ------------------------------------------------------------ the sync, in order

    // Removed force and body records go; their colliders look for a body again.
    void PurgeRemovedForces();
    void PurgeRemoved(Colliders& colliders);
    // Bodies whose object or a parent is going at the end of the frame leave
    // the simulation; true when one did or came back.
    bool FindDoomed();
    // Scale and depth of the bodies that were rescaled or reparented.
    void RecheckBodies();
    // Groups found again from the welds (topology changed) ...
    void Regroup();
    // ... or only the groups with a dirty member made again.
    void RebuildDirtyGroups();
    // Groups put on the layer of their reference member's object.
    void ReadLayers();
    void ApplyGameMoves();
    void ApplyForces();
    // The velocities as the step begins (contacts that begin report them).
    void KeepVelocities();

    // Every group leaves the Bullet world (before it is made anew).
    void DropAllGroups();
    // After a new Bullet world: everything is made again.
    void Reset();

    // ------------------------------------------------------------ lookups

    // The live body record of a Rigidbody of this world, or nullptr.
    BodyRec* LiveBody(Rigidbody* rb) const;
    // The live body on an object, or nullptr.
    BodyRec* BodyOnObject(const GameObject& o) const;
    static bool AnyKinematic(const GroupRec& g);
    static void MarkDirty(GroupRec* g);
    static BodyRec* RecOf(const Rigidbody& body);
    // The simulated body a member's velocity lives in, when it moves freely.
    static btRigidBody* Free(const Rigidbody& body);

  private:
    void DropGroup(GroupRec* g);
    void BuildGroup(const std::vector<BodyRec*>& set);

    const PhysicsWorld& owner_;
    Simulation& sim_;
    Shapes& shapes_;
    Joints& joints_;
    uint64_t nextSerial_ = 1;
};

}  // namespace engine
