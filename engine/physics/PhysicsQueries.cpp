// Queries against the simulation: ray casts, and the Bullet objects behind it
// for tools.
#include "engine/physics/BulletAccess.h"
#include "engine/physics/PhysicsBodies.h"
#include "engine/physics/PhysicsSimulation.h"

namespace engine {

// Finds the nearest hit; `hit` may be null when only the yes or no matters, and stays untouched on
// a miss.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit) {
    impl_->Sync();
    // Written as a negation so that a NaN distance is rejected along with zero and negative ones.
    if (glm::length(direction) < 1e-9f || !(maxDistance > 0)) return false;
    const glm::vec3 dir = glm::normalize(direction);
    const btVector3 from = ToBt(origin);
    // The cap keeps the end point finite: an infinite maxDistance casts 1e6 units.
    const btVector3 to = ToBt(origin + dir * std::min(maxDistance, 1e6f));
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int child = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // Bullet reports a hit only if it is nearer than the last, so the final index kept
            // belongs to the closest one.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(from, to);
    // Filtering works both ways: an object's own mask must also accept kGroupDynamic.
    cb.m_collisionFilterGroup = kGroupDynamic;
    cb.m_collisionFilterMask = kGroupDynamic | kGroupStatic | kGroupKinematic;
    impl_->sim->dyn->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->point = ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        hit->distance = glm::length(hit->point - origin);
        ColliderRec* c = ColliderAt(cb.m_collisionObject, cb.child);
        hit->collider = c ? c->col : nullptr;
    }
    return true;
}

btDiscreteDynamicsWorld& BulletWorldOf(PhysicsWorld& physics) {
    return *physics.impl_->sim->dyn;
}

// Bodies welded into one group share one Bullet body; null without a record or group.
const btRigidBody* BulletBodyOf(const Rigidbody& body) {
    const BodyRec* rec = PhysicsWorld::Impl::Bodies::RecOf(body);
    return rec && rec->group ? rec->group->body.get() : nullptr;
}

}  // namespace engine
