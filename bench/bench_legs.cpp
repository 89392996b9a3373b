// Building the two legs of one 100-point stroke, against plain Bullet doing the
// least the same result needs, in alternating rounds of the same run.
//
// engine: ObjectCreator::Build twice (the pieces collider, and in a drawn race
//   the render meshes), mounting both on their mounts as the walker does, and
//   the physics taking them in (the 99 hulls, the compound of both legs and
//   the mounts, the body). Two figures: legs that are never drawn (a headless
//   race), which build what plain Bullet builds, and drawn legs with their
//   meshes.
// bullet: the leg's corners from the stroke, the same 99 hulls, one compound
//   of 198 children (both legs, the left one turned half a turn), its mass
//   properties and the body, added to a world.
//
// Pin it to one core: taskset -c 3 ./build/bench/bench_legs [rounds [side]]
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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
    explicit EngineLegs(bool drawn) : physics_(world_), runner_(world_) {
        creator_ = bench_scene::Creator(world_);
        creator_->drawn = drawn;
        engine::GameObject* body = world_.CreateObject("walker");
        right_ = bench_scene::Mount(world_, body, -0.6f);
        left_ = bench_scene::Mount(world_, body, 0.6f);
        runner_.Step(0.02);
    }
    double Build(const std::vector<glm::vec3>& stroke) {
        const auto t0 = Clock::now();
        engine::GameObject* r = creator_->Build(stroke, ObjectCreatorSettings{});
        engine::GameObject* l = creator_->Build(stroke, ObjectCreatorSettings{});
        const auto t1 = Clock::now();
        bench_scene::MountLeg(r, right_, -0.2f, false);
        bench_scene::MountLeg(l, left_, 0.2f, true);
        physics_.SyncToSimulation();
        const double us = Micros(t0);
        physicsPart.push_back(Micros(t1));
        engine::Destroy(r);
        engine::Destroy(l);
        runner_.Step(0.02);
        return us;
    }
    // Of each go, the physics' part: mounting both legs and the sync.
    std::vector<double> physicsPart;

  private:
    engine::World world_;
    engine::PhysicsWorld physics_;
    engine::FrameRunner runner_;
    ObjectCreator* creator_ = nullptr;
    engine::Rigidbody* right_ = nullptr;
    engine::Rigidbody* left_ = nullptr;
};

// Plain Bullet from the stroke, as a program of its own would do it: the
// square cross-section at each stroke point (its corners across the direction
// to the next point), one hull of the 8 corners of each pair of neighbouring
// cross-sections, the hulls shared by both legs, one compound of 198 children
// (the left leg turned half a turn), the mass shared out by the hulls' box
// volumes as the engine does, the principal axes, and the body in a world.
class PlainLegs {
  public:
    PlainLegs() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {}
    double Build(const std::vector<glm::vec3>& stroke) {
        const auto t0 = Clock::now();
        const ObjectCreatorSettings settings;
        const float w = settings.width, f = settings.lenghtFactor;
        const size_t n = stroke.size();
        // Four corners per stroke point, in the mount's frame (its scale is
        // (2, 2, 1)).
        std::vector<btVector3> corners(4 * n);
        for (size_t i = 0; i < n; ++i) {
            const glm::vec3& p = stroke[i];
            const glm::vec3& q = i + 1 < n ? stroke[i + 1] : stroke[n - 2];
            btVector3 across(-(q.y - p.y), q.x - p.x, 0);
            const btScalar len = across.length();
            across = len > 0 ? across * (w / len) : btVector3(0, w, 0);
            const btVector3 c((p.x - stroke[0].x) * f, (p.y - stroke[0].y) * f, 0);
            const btVector3 scale(2, 2, 1);
            corners[4 * i + 0] = (c + across + btVector3(0, 0, -w)) * scale;
            corners[4 * i + 1] = (c + across + btVector3(0, 0, w)) * scale;
            corners[4 * i + 2] = (c - across + btVector3(0, 0, w)) * scale;
            corners[4 * i + 3] = (c - across + btVector3(0, 0, -w)) * scale;
        }
        const size_t pieces = n - 1;
        std::vector<std::unique_ptr<btConvexHullShape>> hulls;
        hulls.reserve(pieces);
        std::vector<btVector3> centres;
        centres.reserve(pieces);
        std::vector<btScalar> volumes;
        volumes.reserve(pieces);
        btScalar volume = 0;
        for (size_t s = 0; s < pieces; ++s) {
            btVector3 p[8];
            btVector3 c(0, 0, 0);
            for (int k = 0; k < 8; ++k) {
                p[k] = corners[4 * s + static_cast<size_t>(k)];
                c += p[k];
            }
            c /= 8;
            btVector3 lo = p[0], hi = p[0];
            for (btVector3& q : p) {
                q -= c;
                lo.setMin(q);
                hi.setMax(q);
            }
            auto hull = std::make_unique<btConvexHullShape>(&p[0].x(), 8, sizeof(btVector3));
            hull->setMargin(0.01f);
            hull->recalcLocalAabb();
            hulls.push_back(std::move(hull));
            centres.push_back(c);
            const btVector3 ext = hi - lo;
            volumes.push_back(ext.x() * ext.y() * ext.z());
            volume += volumes.back();
        }
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(2 * pieces));
        std::vector<btScalar> masses(2 * pieces);
        const btQuaternion half(btVector3(0, 0, 1), SIMD_PI);
        for (int side = 0; side < 2; ++side)
            for (size_t s = 0; s < pieces; ++s) {
                const btTransform at(btQuaternion::getIdentity(),
                                     centres[s] + btVector3(0, 0, side == 0 ? -0.8f : 0.8f));
                compound->addChildShape(side == 0 ? at : btTransform(half) * at, hulls[s].get());
                masses[static_cast<size_t>(side) * pieces + s] = 0.7f * volumes[s] / volume;
            }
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
    // "never-drawn", "drawn" or "plain": that side alone, `rounds` times 20
    // goes (e.g. under callgrind).
    if (argc > 2) {
        const std::string only = argv[2];
        if (only != "never-drawn" && only != "drawn" && only != "plain") {
            std::fprintf(stderr, "bench_legs: no side \"%s\" (never-drawn, drawn, plain)\n",
                         argv[2]);
            return 2;
        }
        EngineLegs engineLegs(only == "drawn");
        PlainLegs plainLegs;
        double sum = 0;
        for (int i = 0; i < 20 * rounds; ++i)
            sum += only == "plain" ? plainLegs.Build(stroke) : engineLegs.Build(stroke);
        std::printf("legs %s alone  %7.1f us a go\n", argv[2], sum / (20.0 * rounds));
        return 0;
    }
    PlainLegs plainLegs;
    for (const bool drawn : {false, true}) {
        EngineLegs engineLegs(drawn);
        const bench_alternating::Result r = bench_alternating::Alternate(
            rounds, 20, [&] { return engineLegs.Build(stroke); },
            [&] { return plainLegs.Build(stroke); });
        std::printf("legs %-11s %s\n", drawn ? "drawn" : "never drawn", r.Describe().c_str());
        if (!drawn) continue;
        // The drawn go without building the leg meshes, against the same plain goes.
        const double physics = bench_alternating::Percentile(engineLegs.physicsPart, 0.5);
        const double plain = bench_alternating::Percentile(r.bullet, 0.5);
        std::printf("legs drawn, without the meshes  engine %7.1f us  ratio %.3f\n", physics,
                    plain > 0 ? physics / plain : 0.0);
    }
    return 0;
}
