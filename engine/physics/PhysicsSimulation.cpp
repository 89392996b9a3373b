// The Bullet world and the layer filter.
#include "engine/physics/PhysicsSimulation.h"

#include "engine/physics/RowSolver.h"

namespace engine {
namespace {
constexpr int kContactPoolSize = 256;
}  // namespace

void PhysicsWorld::Impl::Simulation::Make(const glm::vec3& gravity) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms (4.4 MB,
    // every page written as the pool is made); a race keeps a few tens of manifolds at once (54
    // on the busiest authored course). Beyond the pool Bullet takes each one from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kContactPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kContactPoolSize;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = MakeConstraintSolver();
    dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
    dyn->setGravity(ToBt(gravity));
    dyn->getDispatchInfo().m_deterministicOverlappingPairs = true;
    dyn->setForceUpdateAllAabbs(false);
    dyn->setLatencyMotionStateInterpolation(false);
    dyn->getPairCache()->setOverlapFilterCallback(&layers);
}

void PhysicsWorld::Impl::Simulation::Destroy() {
    dyn.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

void PhysicsWorld::Impl::Simulation::SetLayer(btCollisionObject& o, int layer) {
    if (o.getUserIndex2() == layer) return;
    o.setUserIndex2(layer);
    if (o.getBroadphaseHandle() && !layersChanged) dyn->refreshBroadphaseProxy(&o);
}

void PhysicsWorld::Impl::Simulation::RefreshPairs() {
    if (!layersChanged) return;
    layersChanged = false;
    btCollisionObjectArray& all = dyn->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        dyn->refreshBroadphaseProxy(all[i]);
}

}  // namespace engine
