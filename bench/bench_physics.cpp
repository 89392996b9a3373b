// One physics step, measured against plain Bullet on the same bodies in the
// same run.
//
// game: the Trio level's three walkers as the game builds them (content/
//   walker.json, legs from the leg library, the level's ground and coins),
//   two seconds into the race.
// peer: three walkers of a heavier kind, 9 bodies and 6 hinges each: a chassis,
//   two motor mounts, and each leg made of three stroke segments held by stiff
//   hinges (the first welded to its mount). Its parts are on a layer that meets
//   only the ground; "peer*" is the same with every part meeting every other.
//
// Each round, the workload is copied into a fresh plain Bullet world
// (bench/plain_bullet.h) and the two are stepped in alternating order, so that
// a busy machine slows both alike and both do the same work. Printed: medians
// of the per-step times, the spread of the per-round medians (10th to 90th
// percentile), the engine / Bullet ratio, and the engine's own time around the
// simulation with the ratio it alone would give (plain + own) / plain. Pin it to one
// core: taskset -c 3 ./build/bench/bench_physics [rounds] [game|peer|peer*]...
//
// --dump-peer DIR [--all-contacts] [--rounds N] [--lead L] writes the peer
// workload as JSON (bench/bullet_dump.h) for the peer engine's project in
// bench/peer/: DIR/round-K.json is the state L steps (default 10) before round
// K of the timing starts, for K below N (default 1), so that the peer can warm
// its contacts up for L steps and then time the same 25 steps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/alternating.h"
#include "bench/bench_content.h"
#include "bench/bench_scene.h"
#include "bench/bullet_dump.h"
#include "bench/plain_bullet.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "game/race/LevelManager.h"
#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"

namespace {

using bench_alternating::Clock;
using bench_alternating::Micros;

constexpr int kStepsPerRound = 25;

// When the simulation inside the engine's step began and ended (Bullet's tick
// callbacks), so that what the engine adds around it is timed on its own.
Clock::time_point g_tickBegan, g_tickEnded;
void TickBegan(btDynamicsWorld*, btScalar) {
    g_tickBegan = Clock::now();
}
void TickEnded(btDynamicsWorld*, btScalar) {
    g_tickEnded = Clock::now();
}

// Each round copies what the engine simulates into a fresh plain Bullet world,
// steps both kLead steps untimed (the copy's contacts warm up, the engine keeps
// pace) and then times stepsPerRound steps of each, the engine first in even
// rounds. Both step the same bodies from the same state, so they do the same
// work; over a whole run two simulations drift apart and one ends up with
// more contacts than the other. Printed besides the ratio: the engine's own
// share, its step minus the simulation inside it.
void Compare(const char* name, engine::PhysicsWorld& physics, int rounds, int stepsPerRound,
             float (*walkedX)(engine::World&)) {
    constexpr int kLead = 10;
    btDiscreteDynamicsWorld& inside = engine::BulletWorldOf(physics);
    inside.setInternalTickCallback(&TickBegan, nullptr, true);
    inside.setInternalTickCallback(&TickEnded, nullptr, false);
    bench_alternating::Result r;
    std::vector<double> own;
    float plainX = 0.0f;
    int plainBodies = 0, plainHinges = 0;
    for (int round = 0; round < rounds; ++round) {
        bench_bullet::PlainBullet plain(physics);
        for (int i = 0; i < kLead; ++i) {
            plain.Step(0.02f);
            physics.PhysicsStep(0.02f);
        }
        std::vector<double> e, b;
        auto engineRound = [&] {
            for (int i = 0; i < stepsPerRound; ++i) {
                const auto t0 = Clock::now();
                physics.PhysicsStep(0.02f);
                e.push_back(Micros(t0));
                own.push_back(
                    e.back() -
                    std::chrono::duration<double, std::micro>(g_tickEnded - g_tickBegan).count());
            }
        };
        auto plainRound = [&] {
            for (int i = 0; i < stepsPerRound; ++i) {
                const auto t0 = Clock::now();
                plain.Step(0.02f);
                b.push_back(Micros(t0));
            }
        };
        if (round % 2 == 0) {
            engineRound();
            plainRound();
        } else {
            plainRound();
            engineRound();
        }
        r.engine.insert(r.engine.end(), e.begin(), e.end());
        r.bullet.insert(r.bullet.end(), b.begin(), b.end());
        r.engineRounds.push_back(bench_alternating::Percentile(e, 0.5));
        r.bulletRounds.push_back(bench_alternating::Percentile(b, 0.5));
        r.ratios.push_back(r.engineRounds.back() / std::max(1e-9, r.bulletRounds.back()));
        plainX = plain.firstPushedX();
        plainBodies = plain.bodyCount();
        plainHinges = plain.hingeCount();
    }
    inside.setInternalTickCallback(nullptr, nullptr, true);
    inside.setInternalTickCallback(nullptr, nullptr, false);
    const double ownMedian = bench_alternating::Percentile(own, 0.5);
    const double plainMedian = bench_alternating::Percentile(r.bullet, 0.5);
    std::printf("%-5s %s  own %.1f us (%.3f)  bodies %d/%d hinges %d  walked x %.1f / %.1f\n", name,
                r.Describe().c_str(), ownMedian, (plainMedian + ownMedian) / plainMedian,
                physics.simulatedBodyCount(), plainBodies, plainHinges, walkedX(physics.world()),
                plainX);
}

// ------------------------------------------------------------------ game

using bench_content::Content;
using bench_content::RequireScene;

float PlayerX(engine::World& world) {
    for (engine::Rigidbody* rb : world.FindObjectsOfType<engine::Rigidbody>())
        if (rb->gameObject().tag() == "D-Walker") return rb->transform().position().x;
    return 0.0f;
}

void GameWalkers(int rounds) {
    HeadlessRaceOptions o;
    o.level = RequireScene("Trio");
    o.playerStroke = Content()->legs.records.at(0).worldPositions;
    o.seed = 7;
    HeadlessRace race(Content(), o);
    while (!race.Done() && (!race.level() || race.level()->gameState != GameState::Playing))
        race.StepFrame();
    for (int i = 0; i < 120; ++i)
        race.StepFrame();
    Compare("game", *engine::PhysicsWorld::For(race.world()), rounds, kStepsPerRound, PlayerX);
}

// ------------------------------------------------------------------ peer

// A leg of `pieces` pieces in three segments under `mount`: the first welded
// to the mount, each next one on a stiff hinge to the one before.
void SegmentedLeg(ObjectCreator& creator, engine::Rigidbody* mount, float z, bool turned,
                  int pieces) {
    const std::vector<glm::vec3> stroke = bench_scene::Stroke(pieces + 1);
    const ObjectCreatorSettings settings;
    const int n = static_cast<int>(stroke.size());
    engine::Rigidbody* previous = nullptr;
    for (int s = 0; s < 3; ++s) {
        const int from = s * (n - 1) / 3;
        const int to = (s + 1) * (n - 1) / 3;
        std::vector<glm::vec3> part(stroke.begin() + from, stroke.begin() + to + 1);
        engine::GameObject* leg = creator.Build(part, settings);
        leg->GetComponent<engine::Rigidbody>()->SetMass(0.5f / 3.0f);
        bench_scene::MountLeg(leg, mount, z, turned);
        // Where the segment starts along the stroke, in the mount's frame.
        glm::vec3 at = (stroke[from] - stroke[0]) * settings.lenghtFactor * 2.0f;
        if (turned) at = -at;
        leg->transform().SetLocalPosition({at.x, at.y, z});
        auto* rb = leg->GetComponent<engine::Rigidbody>();
        auto* weld = leg->GetComponent<engine::FixedJoint>();
        if (s == 0) {
            weld->SetConnectedBody(mount);
        } else {
            weld->SetEnabled(false);
            auto* h = leg->AddComponent<engine::HingeJoint>();
            h->SetAxis({0, 0, 1});
            h->SetConnectedBody(previous);
            h->SetUseLimits(true);
            h->SetLimits({0.0f, 0.0f});
        }
        previous = rb;
    }
}

// With groundOnly, the walkers' parts are on a layer that does not meet itself,
// so they meet only the ground; without, they collide with each other too.
// Builds the scene, walks it to `lead` steps before where the timing starts
// and hands it to `use`.
void PeerWalkers(bool groundOnly, int lead, const std::function<void(engine::PhysicsWorld&)>& use) {
    constexpr int kWalkerLayer = 1;
    engine::World world;
    engine::PhysicsWorld physics(world);
    if (groundOnly) physics.SetLayersCollide(kWalkerLayer, kWalkerLayer, false);
    engine::FrameRunner runner(world);
    ObjectCreator* creator = bench_scene::Creator(world);
    bench_scene::Ground(world);
    std::vector<bench_scene::Walker> walkers;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* body = world.CreateObject("walker");
        body->SetTag("D-Walker");
        body->transform().SetPosition({0, 3.5f, 4.0f * static_cast<float>(i)});
        body->AddComponent<engine::BoxCollider>()->SetSize({1.6f, 0.6f, 1.0f});
        auto* bodyRb = body->AddComponent<engine::Rigidbody>();
        bodyRb->SetMass(5);
        bodyRb->SetKinematic(true);
        bodyRb->SetConstraints(bench_scene::kPlanar);
        body->AddComponent<engine::ConstantForce>()->force = {0, -50, 0};
        bench_scene::Walker w{bodyRb, bench_scene::Mount(world, body, -0.3f),
                              bench_scene::Mount(world, body, 0.3f)};
        for (engine::Rigidbody* mount : {w.right, w.left}) {
            auto* h = mount->gameObject().AddComponent<engine::HingeJoint>();
            h->SetAxis({0, 0, 1});
            h->SetConnectedBody(bodyRb);
            h->SetUseMotor(true);
            h->SetMotor({-100, 100, false});
        }
        SegmentedLeg(*creator, w.right, 0.0f, false, 40);
        SegmentedLeg(*creator, w.left, 0.0f, true, 40);
        walkers.push_back(w);
    }
    for (engine::Rigidbody* rb : world.FindObjectsOfType<engine::Rigidbody>())
        for (engine::Transform* t = &rb->transform(); t; t = t->parent())
            t->gameObject().SetLayer(kWalkerLayer);
    for (engine::Collider* c : world.FindObjectsOfType<engine::Collider>())
        if (c->attachedRigidbody()) c->gameObject().SetLayer(kWalkerLayer);
    runner.Advance(2, 0.02);
    for (const auto& w : walkers)
        bench_scene::Start(w);
    runner.Advance(100 - lead, 0.02);  // down on the ground and walking
    use(physics);
}

bool DumpPeer(engine::PhysicsWorld& physics, const std::string& path) {
    std::vector<bench_dump::Force> forces;
    for (engine::ConstantForce* f : physics.world().FindObjectsOfType<engine::ConstantForce>()) {
        auto* rb = f->gameObject().GetComponent<engine::Rigidbody>();
        const btRigidBody* b = rb ? engine::BulletBodyOf(*rb) : nullptr;
        if (b && f->isActiveAndEnabled())
            forces.push_back({b, btVector3(f->force.x, f->force.y, f->force.z)});
    }
    std::vector<uint32_t> masks(engine::PhysicsWorld::kLayerCount, 0);
    for (int a = 0; a < engine::PhysicsWorld::kLayerCount; ++a)
        for (int b = 0; b < engine::PhysicsWorld::kLayerCount; ++b)
            if (physics.LayersCollide(a, b)) masks[a] |= 1u << b;
    bench_dump::Members members;
    for (engine::Rigidbody* rb : physics.world().FindObjectsOfType<engine::Rigidbody>())
        if (const btRigidBody* b = engine::BulletBodyOf(*rb))
            members[b].push_back(
                {rb->mass(), rb->gameObject().GetComponent<engine::CapsuleCollider>() != nullptr});
    return bench_dump::Write(engine::BulletWorldOf(physics), forces, masks, members, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--dump-peer") == 0) {
        const std::string dir = argv[2];
        bool groundOnly = true;
        int rounds = 1, lead = 10;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--all-contacts") == 0)
                groundOnly = false;
            else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
                rounds = std::max(1, std::atoi(argv[++i]));
            else if (std::strcmp(argv[i], "--lead") == 0 && i + 1 < argc)
                lead = std::clamp(std::atoi(argv[++i]), 0, kStepsPerRound);
        }
        bool ok = true;
        PeerWalkers(groundOnly, lead, [&](engine::PhysicsWorld& p) {
            for (int k = 0; k < rounds && ok; ++k) {
                char name[32];
                std::snprintf(name, sizeof name, "/round-%02d.json", k);
                ok = DumpPeer(p, dir + name);
                for (int i = 0; i < kStepsPerRound; ++i)
                    p.PhysicsStep(0.02f);
            }
        });
        return ok ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    auto wanted = [&](const char* name) {
        if (argc <= 2) return true;
        for (int i = 2; i < argc; ++i)
            if (std::strcmp(argv[i], name) == 0) return true;
        return false;
    };
    if (wanted("game")) GameWalkers(rounds);
    for (const bool groundOnly : {true, false}) {
        const char* name = groundOnly ? "peer" : "peer*";
        if (wanted(name))
            PeerWalkers(groundOnly, 0, [&](engine::PhysicsWorld& p) {
                Compare(name, p, rounds, kStepsPerRound, PlayerX);
            });
    }
    return 0;
}
