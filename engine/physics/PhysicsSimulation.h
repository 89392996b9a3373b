#pragma once

// The Bullet world: collision configuration, dispatcher, broadphase, solver
// and the dynamics world, with the layer filter its pair cache asks.
//
// Owned by PhysicsWorld::Impl, which makes and destroys it. Every other part
// adds and removes its own Bullet objects here and never keeps a Bullet world
// object of its own; Destroy() runs only after each of them took its objects out.

#include <memory>

#include "engine/physics/PhysicsCommon.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

struct PhysicsWorld::Impl::Simulation {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;

    LayerFilter layers;
    bool layersChanged = false;  // the matrix changed: every pair is looked at again

    void Make(const glm::vec3& gravity);
    void Destroy();

    // Puts a collision object on a layer; a change makes its pairs be found again.
    void SetLayer(btCollisionObject& o, int layer);
    // After the layer matrix changed: pairs that it forbids go, pairs it
    // allows are found again.
    void RefreshPairs();
};

}  // namespace engine
