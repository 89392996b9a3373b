// Building the two legs of one 100-point stroke, against plain Bullet doing the
// least the same result needs, in alternating rounds of the same run.
//
// engine: ObjectCreator::Build twice (meshes, the pieces collider), mounting
//   both on their mounts as the walker does, and the physics taking them in
//   (the 99 hulls, the compound of both legs and the mounts, the body).
// bullet: the same 99 hulls from the same corners, one compound of 198
//   children (both legs, the left one turned half a turn), its mass properties
//   and the body, added to a world.
//
// Pin it to one core: taskset -c 3 ./build/bench/bench_legs [rounds]
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/alternating.h"
#include "bench/bench_scene.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "game/drawing/Creation.h"

namespace {

using bench_alternating::Clock;
using bench_alternating::Micros;

// The engine's way, one pair of legs per call, with the old pair's removal
// outside the timing.
class EngineLegs {
  public:
    EngineLegs() : physics_(world_), runner_(world_) {
        creator_ = bench_scene::Creator(world_);
        engine::GameObject* body = world_.CreateObject("walker");
        right_ = bench_scene::Mount(world_, body, -0.6f);
        left_ = bench_scene::Mount(world_, body, 0.6f);
        runner_.Step(0.02);
    }
    double Build(const std::vector<glm::vec3>& stroke) {
        const auto t0 = Clock::now();
        engine::GameObject* r = creator_->Build(stroke, ObjectCreatorSettings{});
        engine::GameObject* l = creator_->Build(stroke, ObjectCreatorSettings{});
        bench_scene::MountLeg(r, right_, -0.2f, false);
        bench_scene::MountLeg(l, left_, 0.2f, true);
        physics_.SyncToSimulation();
        const double us = Micros(t0);
        engine::Destroy(r);
        engine::Destroy(l);
        runner_.Step(0.02);
        return us;
    }
    // The leg mesh's vertices for this stroke (the corners plain Bullet uses).
    std::vector<glm::vec3> Vertices(const std::vector<glm::vec3>& stroke) {
        engine::GameObject* leg = creator_->Build(stroke, ObjectCreatorSettings{});
        std::vector<glm::vec3> v = leg->GetComponent<Creation>()->legMesh()->vertices();
        engine::Destroy(leg);
        runner_.Step(0.02);
        return v;
    }

  private:
    engine::World world_;
    engine::PhysicsWorld physics_;
    engine::FrameRunner runner_;
    ObjectCreator* creator_ = nullptr;
    engine::Rigidbody* right_ = nullptr;
    engine::Rigidbody* left_ = nullptr;
};

// Plain Bullet: hulls, compound, mass properties and body from the corners.
class PlainLegs {
  public:
    PlainLegs() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {}
    double Build(const std::vector<glm::vec3>& vertices) {
        const auto t0 = Clock::now();
        const size_t pieces = vertices.size() / 12 - 1;
        std::vector<std::unique_ptr<btConvexHullShape>> hulls;
        hulls.reserve(pieces);
        std::vector<btVector3> centres;
        centres.reserve(pieces);
        for (size_t s = 0; s < pieces; ++s) {
            btVector3 p[8];
            btVector3 c(0, 0, 0);
            for (int k = 0; k < 8; ++k) {
                const glm::vec3& v = vertices[12 * s + 3 * static_cast<size_t>(k)];
                p[k] = btVector3(2 * v.x, 2 * v.y, v.z);  // the mount's (2, 2, 1)
                c += p[k];
            }
            c /= 8;
            for (btVector3& q : p)
                q -= c;
            auto hull = std::make_unique<btConvexHullShape>(&p[0].x(), 8, sizeof(btVector3));
            hull->setMargin(0.01f);
            hull->recalcLocalAabb();
            hulls.push_back(std::move(hull));
            centres.push_back(c);
        }
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(2 * pieces));
        const btQuaternion half(btVector3(0, 0, 1), SIMD_PI);
        for (int side = 0; side < 2; ++side)
            for (size_t s = 0; s < pieces; ++s) {
                const btTransform at(btQuaternion::getIdentity(),
                                     centres[s] + btVector3(0, 0, side == 0 ? -0.8f : 0.8f));
                compound->addChildShape(side == 0 ? at : btTransform(half) * at, hulls[s].get());
            }
        std::vector<btScalar> masses(2 * pieces, 1.0f / static_cast<btScalar>(pieces));
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, principal.inverse() * compound->getChildTransform(i),
                                           false);
        compound->recalculateLocalAabb();
        btRigidBody::btRigidBodyConstructionInfo info(1.4f, nullptr, compound.get(), inertia);
        info.m_startWorldTransform = principal;
        auto body = std::make_unique<btRigidBody>(info);
        world_.addRigidBody(body.get());
        const double us = Micros(t0);
        world_.removeRigidBody(body.get());
        return us;
    }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const std::vector<glm::vec3> stroke = bench_scene::Stroke(100);
    EngineLegs engineLegs;
    PlainLegs plainLegs;
    const std::vector<glm::vec3> vertices = engineLegs.Vertices(stroke);
    const bench_alternating::Result r = bench_alternating::Alternate(
        rounds, 20, [&] { return engineLegs.Build(stroke); },
        [&] { return plainLegs.Build(vertices); });
    std::printf("legs  %s\n", r.Describe().c_str());
    return 0;
}
