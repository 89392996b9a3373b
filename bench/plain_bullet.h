// Plain Bullet on the same bodies: a copy of the engine's simulation (the same
// shapes, masses, inertias, poses, velocities, filters, hinges and motors),
// stepped by the loop a program written straight on Bullet would run: apply
// the constant forces, one stepSimulation call per 0.02 s step. The ratio of
// the engine's step to this one is what the engine adds on top of Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace bench_bullet {

// The constructor reads the engine's Bullet world once and builds a separate one from it, and Step
// then advances only the copy, so later changes in the engine are not followed. The Bullet objects
// made here are owned by this class through unique_ptr, while the Bullet world holds bare pointers
// to them. That makes the member order and the destructor's removals part of the design.
class PlainBullet {
  public:
    // Copies what `physics` simulates now, shapes included (the engine may drop
    // its own while both run: a coin picked up, legs replaced).
    explicit PlainBullet(engine::PhysicsWorld& physics) {
        btDiscreteDynamicsWorld& src = engine::BulletWorldOf(physics);
        dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), &broadphase_,
                                                           &solver_, &config_);
        world_->setGravity(src.getGravity());
        // Overlapping pairs are handled in sorted order instead of hash order, which keeps the
        // contact order repeatable between runs.
        world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
        // The bounds refresh of each step is limited to objects Bullet counts as active.
        // DISABLE_DEACTIVATION, set on the copies below, counts as active.
        world_->setForceUpdateAllAabbs(false);
        world_->setLatencyMotionStateInterpolation(false);
        // The same collision layers, as a program of its own would filter them.
        for (int a = 0; a < engine::PhysicsWorld::kLayerCount; ++a)
            for (int b = 0; b < engine::PhysicsWorld::kLayerCount; ++b)
                if (physics.LayersCollide(a, b)) filter_.masks[a] |= 1u << b;
        // This has to be in place before the first object is added: the broadphase already looks
        // for pairs on insertion, and those found earlier would be judged by the default filter
        // alone.
        world_->getPairCache()->setOverlapFilterCallback(&filter_);

        // Maps each source body to its copy, so that hinges and forces can be re-attached to the
        // right one. The loop below must therefore finish before the constraints are read.
        std::unordered_map<const btCollisionObject*, btRigidBody*> copyOf;
        const btCollisionObjectArray& objects = src.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* o = objects[i];
            const int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
            const int mask = o->getBroadphaseHandle()->m_collisionFilterMask;
            if (const btRigidBody* b = btRigidBody::upcast(o)) {
                const btScalar inv = b->getInvMass();
                const btVector3 invI = b->getInvInertiaDiagLocal();
                // Bullet stores inverses, but the construction info wants plain values, so they
                // are turned back: an inverse inertia of 4 gives 0.25, which the new body inverts
                // to 4 again. Zero means an axis that cannot be turned and stays zero, avoiding a
                // division by zero. The mass below is treated the same way.
                const btVector3 inertia(invI.x() > 0 ? 1 / invI.x() : 0,
                                        invI.y() > 0 ? 1 / invI.y() : 0,
                                        invI.z() > 0 ? 1 / invI.z() : 0);
                btRigidBody::btRigidBodyConstructionInfo info(
                    inv > 0 ? 1 / inv : 0, nullptr, Copy(b->getCollisionShape()), inertia);
                // With no motion state passed (the nullptr above), this is where the body takes
                // its starting pose from.
                info.m_startWorldTransform = b->getWorldTransform();
                info.m_friction = b->getFriction();
                info.m_restitution = b->getRestitution();
                info.m_linearDamping = b->getLinearDamping();
                info.m_angularDamping = b->getAngularDamping();
                auto body = std::make_unique<btRigidBody>(info);
                // Goes before addRigidBody, which checks the static and kinematic flags to decide
                // whether the body gets the world's gravity.
                body->setCollisionFlags(b->getCollisionFlags());
                body->setUserPointer(b->getUserPointer());  // the engine's materials
                body->setUserIndex(b->getUserIndex());
                // The layer that Filter reads. It must be set before the body enters the world,
                // because insertion can already run the filter.
                body->setUserIndex2(b->getUserIndex2());
                // Keeps a resting body in the simulation, so it goes on costing solver and
                // collision time instead of falling asleep.
                body->setActivationState(DISABLE_DEACTIVATION);
                body->setSleepingThresholds(0, 0);
                body->setLinearFactor(b->getLinearFactor());
                body->setAngularFactor(b->getAngularFactor());
                body->setCcdMotionThreshold(b->getCcdMotionThreshold());
                body->setCcdSweptSphereRadius(b->getCcdSweptSphereRadius());
                body->setFlags(b->getFlags());
                world_->addRigidBody(body.get(), group, mask);
                // Must follow addRigidBody, which overwrites a dynamic body's gravity with the
                // world's unless its flags forbid that.
                body->setGravity(b->getGravity());
                body->setLinearVelocity(b->getLinearVelocity());
                body->setAngularVelocity(b->getAngularVelocity());
                copyOf[o] = body.get();
                bodies_.push_back(std::move(body));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(Copy(o->getCollisionShape()));
                copy->setWorldTransform(o->getWorldTransform());
                copy->setCollisionFlags(o->getCollisionFlags());
                copy->setUserPointer(o->getUserPointer());
                copy->setUserIndex(o->getUserIndex());
                copy->setUserIndex2(o->getUserIndex2());
                copy->setFriction(o->getFriction());
                copy->setActivationState(DISABLE_DEACTIVATION);
                world_->addCollisionObject(copy.get(), group, mask);
                statics_.push_back(std::move(copy));
            }
        }
        for (int i = 0; i < src.getNumConstraints(); ++i) {
            const auto* h = dynamic_cast<const btHingeConstraint*>(src.getConstraint(i));
            if (!h) continue;
            btRigidBody* a = copyOf.at(&h->getRigidBodyA());
            btRigidBody& fixed = btTypedConstraint::getFixedBody();
            // A hinge anchored to the world has Bullet's shared fixed body as its second body.
            // That one is not among the world's objects, so it is recognised by address; looking
            // it up in copyOf would throw.
            btRigidBody* b =
                &h->getRigidBodyB() == &fixed ? &fixed : copyOf.at(&h->getRigidBodyB());
            auto hinge =
                std::make_unique<btHingeConstraint>(*a, *b, h->getAFrame(), h->getBFrame(), false);
            // Some of Bullet's hinge getters are not const. The cast is only for reading; the
            // source hinge is not changed.
            auto& src_h = const_cast<btHingeConstraint&>(*h);
            hinge->enableAngularMotor(src_h.getEnableAngularMotor(), src_h.getMotorTargetVelocity(),
                                      src_h.getMaxMotorImpulse());
            // A free hinge survives this too: Bullet marks it by a lower limit above the upper
            // one, so 1 and -1 are stored as centre 0 and half range -1 and still mean no limit.
            hinge->setLimit(src_h.getLowerLimit(), src_h.getUpperLimit());
            hinge->setBreakingImpulseThreshold(h->getBreakingImpulseThreshold());
            // The source world keeps no flag on the hinge for this, so it is asked of the bodies.
            // addConstraint takes the opposite sense, whether to disable collisions, hence the
            // negation.
            const bool linkedCollide = h->getRigidBodyA().checkCollideWith(&h->getRigidBodyB());
            world_->addConstraint(hinge.get(), !linkedCollide);
            hinges_.push_back(std::move(hinge));
        }
        // The constant forces of the scene, on the copies of their bodies.
        for (engine::ConstantForce* f :
             physics.world().FindObjectsOfType<engine::ConstantForce>()) {
            auto* rb = f->gameObject().GetComponent<engine::Rigidbody>();
            const btRigidBody* b = rb ? engine::BulletBodyOf(*rb) : nullptr;
            if (!b || !f->isActiveAndEnabled()) continue;
            // The force is copied by value, so a later change to the component does not reach this
            // world. Several components on one Bullet body give several entries, which add up in
            // Step.
            forces_.push_back({copyOf.at(b), btVector3(f->force.x, f->force.y, f->force.z)});
        }
    }

    // Everything is taken out of the world while it is still alive. The members are destroyed in
    // reverse order, bodies before world_, so without this the world's own destructor would walk
    // over freed objects. Hinges go first because bodies may hold references to them.
    ~PlainBullet() {
        for (auto& h : hinges_)
            world_->removeConstraint(h.get());
        for (auto& b : bodies_)
            world_->removeRigidBody(b.get());
        for (auto& s : statics_)
            world_->removeCollisionObject(s.get());
    }

    void Step(float dt) {
        // stepSimulation clears the accumulated forces at its end, so they have to be applied
        // again before each step.
        for (const Force& f : forces_)
            f.body->applyCentralForce(f.force);
        // Zero substeps selects Bullet's variable step: exactly one step of length dt, with no
        // splitting and no remainder carried over. A dt of zero simulates nothing.
        world_->stepSimulation(dt, 0, dt);
    }

    // Includes rigid bodies of zero mass; only objects that are not rigid bodies are kept in
    // statics_.
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int hingeCount() const { return static_cast<int>(hinges_.size()); }
    // Where the first body that has a constant force on it is now.
    float firstPushedX() const {
        return forces_.empty() ? 0.0f : forces_[0].body->getCenterOfMassPosition().x();
    }

  private:
    // A shape of the kinds the engine makes, copied; triangle meshes (static
    // ground only) are shared.
    btCollisionShape* Copy(const btCollisionShape* shape) {
        std::unique_ptr<btCollisionShape> copy;
        switch (shape->getShapeType()) {
            case COMPOUND_SHAPE_PROXYTYPE: {
                const auto* c = static_cast<const btCompoundShape*>(shape);
                auto compound = std::make_unique<btCompoundShape>(false, c->getNumChildShapes());
                // Each child is copied recursively and owned by shapes_, since a Bullet compound
                // only points to its children.
                for (int i = 0; i < c->getNumChildShapes(); ++i)
                    compound->addChildShape(c->getChildTransform(i), Copy(c->getChildShape(i)));
                copy = std::move(compound);
                break;
            }
            case CONVEX_HULL_SHAPE_PROXYTYPE: {
                const auto* h = static_cast<const btConvexHullShape*>(shape);
                auto it = hulls_.find(h);
                if (it != hulls_.end()) return it->second;  // shared as in the engine
                auto hull = std::make_unique<btConvexHullShape>(
                    &h->getUnscaledPoints()[0].x(), h->getNumPoints(), sizeof(btVector3));
                hull->setMargin(h->getMargin());
                // The constructor cached the bounds using the default margin, so they are computed
                // again with the copied one.
                hull->recalcLocalAabb();
                hulls_[h] = hull.get();
                copy = std::move(hull);
                break;
            }
            case BOX_SHAPE_PROXYTYPE: {
                const auto* b = static_cast<const btBoxShape*>(shape);
                // The box constructor takes the full half extents and subtracts the margin itself.
                // Setting the margin afterwards keeps the outer size: 0.5 with a margin of 0.01
                // leaves a core of 0.49.
                auto box = std::make_unique<btBoxShape>(b->getHalfExtentsWithMargin());
                box->setMargin(b->getMargin());
                copy = std::move(box);
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE:
                copy = std::make_unique<btSphereShape>(
                    static_cast<const btSphereShape*>(shape)->getRadius());
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* c = static_cast<const btCapsuleShape*>(shape);
                const int axis = c->getUpAxis();
                // Bullet's capsule height is the distance between the cap centres: a half height
                // of 0.2 gives 0.4, and the whole capsule is 0.4 + 2r long.
                const btScalar r = c->getRadius(), h = 2 * c->getHalfHeight();
                if (axis == 0)
                    copy = std::make_unique<btCapsuleShapeX>(r, h);
                else if (axis == 1)
                    copy = std::make_unique<btCapsuleShape>(r, h);
                else
                    copy = std::make_unique<btCapsuleShapeZ>(r, h);
                break;
            }
            default:
                // Returned without entering shapes_, so it is not freed here and the source shape
                // must outlive this object.
                return const_cast<btCollisionShape*>(shape);
        }
        shapes_.push_back(std::move(copy));
        return shapes_.back().get();
    }

    // Broadphase groups and masks, and a layer matrix over the user index 2.
    struct Filter : btOverlapFilterCallback {
        uint32_t masks[engine::PhysicsWorld::kLayerCount] = {};
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const int l0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
            const int l1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
            // Row l0 of the matrix, bit l1. With masks[2] = 40 (bits 3 and 5), layer 2 meets layer
            // 3, as (40 >> 3) & 1 is 1, but not layer 4. The & 31 keeps the index and the shift
            // within 0 to 31.
            return (masks[l0 & 31] >> (l1 & 31)) & 1u;
        }
    };

    struct Force {
        btRigidBody* body;
        btVector3 force;
    };
    // Declared before world_, and so destroyed after it, because the pair cache keeps a pointer to
    // it. The same holds for the shapes, configuration, broadphase, solver and dispatcher.
    Filter filter_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    // Source hull to its copy, so that a hull used by several bodies is copied once. The pointers
    // do not own; the copies belong to shapes_.
    std::unordered_map<const btCollisionShape*, btCollisionShape*> hulls_;
    btDefaultCollisionConfiguration config_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges_;
    std::vector<Force> forces_;
};

}  // namespace bench_bullet
