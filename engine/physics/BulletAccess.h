#pragma once

// The Bullet objects behind a PhysicsWorld, for tools and benchmarks that
// measure the engine against Bullet on the same bodies. Game code never needs
// them: everything the game does goes through the components.

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// The simulation as of the last step (or SyncToSimulation).
btDiscreteDynamicsWorld& BulletWorldOf(PhysicsWorld& physics);
// The simulated body a Rigidbody moves with (welded bodies share one), or
// nullptr while it is not in the simulation.
const btRigidBody* BulletBodyOf(const Rigidbody& body);

}  // namespace engine
