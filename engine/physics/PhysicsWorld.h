#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/World.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Rigidbody;
class Collider;
class Joint;
class ConstantForce;

// The rigid-body simulation of one World (Bullet underneath). Create one per
// World after the World (the app or a test does) and destroy it before the
// World; it adds itself to the World's frame systems and takes in the physics
// components already live. From then on Rigidbody, Collider, Joint and
// ConstantForce components take part while they are active and enabled.
//
// Every 0.02 s physics step of game time (none while the time scale is 0): what
// game code changed (transforms, colliders, kinematic moves, velocity changes,
// forces) goes into the simulation, and only that; the simulation advances one
// step; the pose of every body that moved is written back into its object's
// transform (a body welded to its parent's body follows its parent); then
// trigger and collision callbacks are delivered. The same inputs give the same
// results. What changed is known as it changes (component setters, watched
// transforms), so a step with nothing new costs nothing beyond the simulation.
//
// When the last physics component leaves (a scene load), the simulation is
// rebuilt from scratch, so every scene starts from the same state.
class PhysicsWorld : public FrameSystem {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics of a world, or nullptr when it has none.
    static PhysicsWorld* For(const World& world);
    // The physics of World::Current(), or nullptr.
    static PhysicsWorld* Current();

    World& world() const { return world_; }

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    // Physics steps run so far.
    long long stepCount() const { return steps_; }

    // Bodies in the simulation after the last step (welded bodies count once).
    int simulatedBodyCount() const;

    // Collision layers. Every object is on a layer (GameObject::layer, 0 to 31);
    // two colliders meet, or a trigger notices a collider, only when their
    // layers collide. Every pair of layers collides until told otherwise. A
    // body's colliders go by the layer of the body's own object (of the body
    // the others are welded to, for welded bodies); a static collider or a
    // trigger by its own object's layer.
    static constexpr int kLayerCount = 32;
    void SetLayersCollide(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Casts a ray against solid colliders; true on a hit within maxDistance.
    struct RaycastHit {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        float distance = 0.0f;
        Collider* collider = nullptr;
    };
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit* hit = nullptr);

    void PhysicsStep(float dt) override;
    // Takes in every change made since the last step without stepping (the
    // step does this by itself); for tools and benchmarks.
    void SyncToSimulation();

    // Bookkeeping, called by the physics components.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void Add(ConstantForce& force);
    void Remove(ConstantForce& force);
    // Called by Rigidbody when a property that Bullet holds changed.
    void BodyChanged(Rigidbody& body);
    // Called by a collider when what its shape is made from changed.
    void ColliderChanged(Collider& collider);
    // Called by a joint when what it connects or where changed (placement), or
    // what drives or holds it (drive: motor, limits, collision, breaking).
    void JointChanged(Joint& joint, bool drive);
    // Called by Rigidbody when MovePosition or MoveRotation asked for a move.
    void MoveQueued();
    // Impulse or velocity change that must act at once.
    void ApplyImpulse(Rigidbody& body, const glm::vec3& impulse, const glm::vec3* worldPoint);
    void ApplyAngularImpulse(Rigidbody& body, const glm::vec3& impulse);
    glm::vec3 Velocity(const Rigidbody& body) const;
    void SetVelocity(Rigidbody& body, const glm::vec3& v);
    glm::vec3 AngularVelocity(const Rigidbody& body) const;
    void SetAngularVelocity(Rigidbody& body, const glm::vec3& w);
    glm::vec3 CenterOfMass(const Rigidbody& body) const;
    float HingeAngle(const Joint& joint) const;
    float HingeVelocity(const Joint& joint) const;

    struct Impl;

  private:
    friend btDiscreteDynamicsWorld& BulletWorldOf(PhysicsWorld& physics);
    World& world_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    long long steps_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
