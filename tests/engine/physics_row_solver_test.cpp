// The constraint rows (whichever path this target builds) against Bullet's own
// scalar rows: the same bits row by row, and the same bits for a whole world
// stepped with either solver.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/RowSolver.h"

namespace {

using engine::RowSolver;

// Compares whole objects as bytes, which is stricter than ==: +0.0 and -0.0 differ, a NaN equals
// the same NaN, and fields that no calculation uses, such as the fourth lane of a btVector3, count
// as well. T must therefore have no bytes left unset.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Copies the float's bytes into an integer, so that ASSERT_EQ compares bit patterns: 0.0f and
// -0.0f fail as different, while two NaNs with the same bits pass.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Values of the sizes a step meets, with exact zeros of both signs mixed in.
struct Values {
    // A fixed seed repeats the same sequence on each run with the same standard library, so the
    // case number in a failure message leads back to the same input.
    std::mt19937 rng{20261224};

    // Two draws in ten give a zero, one of each sign. One is tiny, one ranges up to a thousand,
    // and the remaining six (4 to 9, by way of default) stay within 5 of zero.
    float Any() {
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0:
                return 0.0f;
            case 1:
                return -0.0f;
            case 2:
                return std::uniform_real_distribution<float>(-1e-6f, 1e-6f)(rng);
            case 3:
                return std::uniform_real_distribution<float>(-1e3f, 1e3f)(rng);
            default:
                return std::uniform_real_distribution<float>(-5.0f, 5.0f)(rng);
        }
    }
    btVector3 Vec() {
        btVector3 v(Any(), Any(), Any());
        v.m_floats[3] = Any();  // the fourth lane must come through untouched
        return v;
    }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }
};

void RandomBody(Values& v, btSolverBody& b, btRigidBody* owner) {
    // Clears the fields not set below and any padding, because the test later compares the entire
    // body byte by byte.
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    b.m_deltaLinearVelocity = v.Vec();
    b.m_deltaAngularVelocity = v.Vec();
    b.m_pushVelocity = v.Vec();
    b.m_turnVelocity = v.Vec();
    // Bodies fixed along some axes, static bodies, bodies that do not move.
    b.m_linearFactor = v.Chance(30) ? btVector3(1, 1, 0) : btVector3(1, 1, 1);
    b.m_angularFactor = v.Chance(30) ? btVector3(0, 0, 1) : btVector3(1, 1, 1);
    // An inverse mass cannot be negative, hence the abs; zero stands for infinite mass. The next
    // line multiplies it by the linear factor axis by axis: 2 with the factor (1, 1, 0) gives (2,
    // 2, 0), so impulses do not move the body along z.
    const float inv = v.Chance(20) ? 0.0f : std::abs(v.Any());
    b.m_invMass = btVector3(inv, inv, inv) * b.m_linearFactor;
    // A null original body is how Bullet marks a solver body with no rigid body behind it.
    // Applying an impulse then leaves its velocity changes alone, a branch that our rows have to
    // copy.
    b.m_originalBody = v.Chance(15) ? nullptr : owner;
}

void RandomRow(Values& v, btSolverConstraint& c) {
    // As with the bodies, fields not filled in below must hold known bytes for the comparison of
    // whole rows.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.m_relpos1CrossNormal = v.Vec();
    c.m_contactNormal1 = v.Vec();
    c.m_relpos2CrossNormal = v.Vec();
    // Opposite normals are what a contact between two bodies has; the other draws are independent,
    // so a row that assumed one normal is the negative of the other would be caught.
    c.m_contactNormal2 = v.Chance(70) ? -c.m_contactNormal1 : v.Vec();
    c.m_angularComponentA = v.Vec();
    c.m_angularComponentB = v.Vec();
    c.m_appliedImpulse = v.Any();
    c.m_appliedPushImpulse = v.Any();
    c.m_jacDiagABInv = v.Chance(3) ? 0.0f : v.Any();
    c.m_rhs = v.Any();
    c.m_cfm = v.Chance(50) ? 0.0f : v.Any();
    // Wide and narrow limits, so that sums land below, inside and above them.
    const float a = v.Any(), b = v.Any();
    // Sorting the two draws keeps lower <= upper: 2 and -3 give the range -3 to 2, where a sum of
    // -4 is clamped to -3 and a sum of 4 to 2. An infinite limit leaves its side open.
    c.m_lowerLimit = v.Chance(10) ? -SIMD_INFINITY : std::min(a, b);
    c.m_upperLimit = v.Chance(10) ? SIMD_INFINITY : std::max(a, b);
    // Comes last so that it also overrides an infinite upper limit. With equal limits, sums on
    // both sides of the range end at the same impulse.
    if (v.Chance(10)) c.m_upperLimit = c.m_lowerLimit;
    c.m_friction = v.Any();
}

TEST(PhysicsRowSolver, RowsMatchBulletsScalarRowsBitForBit) {
    // Never solves anything here; it is asked for its row functions. The scalar ones are named
    // explicitly because Bullet may pick SIMD versions by default, whose rounding can differ.
    btSequentialImpulseConstraintSolver bullet;
    const struct {
        const char* name;
        btSingleConstraintRowSolver reference;
        btSingleConstraintRowSolver ours;
    } kinds[] = {
        {"generic", bullet.getScalarConstraintRowSolverGeneric(), engine::SolveRowGeneric},
        {"lower limit", bullet.getScalarConstraintRowSolverLowerLimit(),
         engine::SolveRowLowerLimit},
    };
    alignas(16) static char owner[sizeof(btRigidBody)];  // only ever compared with null
    Values v;
    for (const auto& kind : kinds) {
        int clampedLow = 0, clampedHigh = 0, inside = 0;
        for (int i = 0; i < 200000; ++i) {
            // Bodies 0 and 1 go to Bullet's row, 2 and 3 to ours. Both functions write to their
            // bodies and to the row's applied impulse, so the copies must be made before either
            // call.
            auto bodies = std::make_unique<btSolverBody[]>(4);
            RandomBody(v, bodies[0], reinterpret_cast<btRigidBody*>(owner));
            RandomBody(v, bodies[1], reinterpret_cast<btRigidBody*>(owner));
            bodies[2] = bodies[0];
            bodies[3] = bodies[1];
            auto rows = std::make_unique<btSolverConstraint[]>(2);
            RandomRow(v, rows[0]);
            rows[1] = rows[0];

            const btScalar expected = kind.reference(bodies[0], bodies[1], rows[0]);
            const btScalar got = kind.ours(bodies[2], bodies[3], rows[1]);

            // The first difference ends the test. The residual is checked as well as the bodies
            // and the row, since the solver uses it to judge convergence.
            ASSERT_EQ(Bits(expected), Bits(got)) << kind.name << " residual, case " << i;
            ASSERT_TRUE(SameBits(bodies[0], bodies[2])) << kind.name << " body A, case " << i;
            ASSERT_TRUE(SameBits(bodies[1], bodies[3])) << kind.name << " body B, case " << i;
            ASSERT_TRUE(SameBits(rows[0], rows[1])) << kind.name << " row, case " << i;

            const float applied = rows[0].m_appliedImpulse;
            // Reads the impulse after the call, when a clamped row holds exactly its limit. A row
            // with equal limits counts as low because this test comes first.
            if (applied == rows[0].m_lowerLimit)
                ++clampedLow;
            else if (applied == rows[0].m_upperLimit)
                ++clampedHigh;
            else
                ++inside;
        }
        // The sample reached every branch of the clamp.
        EXPECT_GT(clampedLow, 1000) << kind.name;
        EXPECT_GT(inside, 1000) << kind.name;
        // The lower-limit row clamps on one side, so a count of high clamps is asked of the
        // generic row alone.
        if (kind.ours == engine::SolveRowGeneric) {
            EXPECT_GT(clampedHigh, 1000) << kind.name;
        }
    }
}

// A small scene that meets every kind of row: two walkers of a chassis, a
// hull compound leg on a motor hinge with limits, a mount on a locked 6-DOF
// weld and a foot held to the leg by a ball joint (the leg is the joint's
// second body); a box on planar axis locks sliding under another box; a
// kinematic body that pushes; all on a ground box (contacts and friction).
struct Scene {
    // Members are destroyed in reverse order, so this order matters: the world goes before the
    // solver, broadphase, dispatcher and configuration it points to, and bodies go before the
    // shapes they use.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    // The order of creation fixes the indices used elsewhere: 0 is the ground, 1 to 4 the first
    // walker (chassis, leg, mount, foot), 5 to 8 the second, 9 the sliding box, 10 the box on top
    // and 11 the pusher. Adding a body in between shifts them.
    explicit Scene(std::unique_ptr<btSequentialImpulseConstraintSolver> s) : solver(std::move(s)) {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(),
                                                          &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        // Makes Bullet handle overlapping pairs in sorted order, so both scenes create contacts in
        // the same sequence. The result of an iterative solver depends on the order of its rows.
        world->getDispatchInfo().m_deterministicOverlappingPairs = true;

        // Box sizes are half extents: 0.5 around y = -0.5 puts the ground's top at 0. The sliding
        // box then reaches up to 0.4, and the one above it starts at 0.56 - 0.15 = 0.41, a small
        // drop.
        Body(new btBoxShape(btVector3(20, 0.5f, 2)), 0, btVector3(0, -0.5f, 0));
        Walker(0.0f, 3.0f);
        Walker(4.0f, -2.0f);
        btRigidBody* box =
            Body(new btBoxShape(btVector3(0.2f, 0.2f, 0.2f)), 1, btVector3(-1, 0.2f, 0));
        box->setLinearFactor(btVector3(1, 1, 0));
        box->setAngularFactor(btVector3(0, 0, 1));
        box->setLinearVelocity(btVector3(2, 0, 0));
        Body(new btBoxShape(btVector3(0.15f, 0.15f, 0.15f)), 0.5f, btVector3(-1, 0.56f, 0));
        btRigidBody* pusher =
            Body(new btBoxShape(btVector3(0.2f, 0.2f, 0.2f)), 0, btVector3(2, 0.25f, 0));
        pusher->setCollisionFlags(pusher->getCollisionFlags() |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        pusher->setActivationState(DISABLE_DEACTIVATION);
        for (auto& j : joints)
            world->addConstraint(j.get(), true);
    }

    void Walker(float x, float motorSpeed) {
        btRigidBody* chassis =
            Body(new btBoxShape(btVector3(0.5f, 0.2f, 0.3f)), 2, btVector3(x, 1.2f, 0));
        auto* hull = new btCompoundShape();
        for (int k = 0; k < 3; ++k) {
            auto* piece = new btConvexHullShape();
            // The three bits of p choose the signs of x, y and z: p = 5 (binary 101) gives (0.1,
            // -0.15, 0.1).
            for (int p = 0; p < 8; ++p)
                piece->addPoint(btVector3((p & 1) ? 0.1f : -0.1f, (p & 2) ? 0.15f : -0.15f,
                                          (p & 4) ? 0.1f : -0.1f));
            // A compound shape does not own its children, so the scene keeps each piece itself;
            // Body takes over the compound.
            shapes.emplace_back(piece);
            btTransform t = btTransform::getIdentity();
            t.setOrigin(btVector3(0, -0.3f * k, 0));
            t.setRotation(btQuaternion(btVector3(0, 0, 1), 0.2f * k));
            hull->addChildShape(t, piece);
        }
        btRigidBody* leg = Body(hull, 0.5f, btVector3(x + 0.3f, 0.6f, 0));
        btRigidBody* mount = Body(new btBoxShape(btVector3(0.05f, 0.05f, 0.05f)), 0.2f,
                                  btVector3(x - 0.4f, 1.2f, 0));
        btRigidBody* foot = Body(new btSphereShape(0.08f), 0.1f, btVector3(x + 0.3f, 0.0f, 0.3f));

        auto* hinge =
            new btHingeConstraint(*chassis, *leg, btVector3(0.3f, -0.2f, 0), btVector3(0, 0.2f, 0),
                                  btVector3(0, 0, 1), btVector3(0, 0, 1));
        hinge->setLimit(-1.0f, 1.0f);
        // The motor drives the leg towards a limit, so motor and limit rows both occur. Turning
        // freely at 3 rad/s, it covers the 1 rad in about 17 steps; 0.5 caps the motor's impulse
        // per step.
        hinge->enableAngularMotor(true, motorSpeed, 0.5f);
        joints.emplace_back(hinge);
        btTransform inA = btTransform::getIdentity(), inB = btTransform::getIdentity();
        inA.setOrigin(btVector3(-0.4f, 0, 0));
        joints.emplace_back(new btFixedConstraint(*chassis, *mount, inA, inB));
        joints.emplace_back(new btPoint2PointConstraint(*foot, *leg, btVector3(0, 0, -0.3f),
                                                        btVector3(0, -0.6f, 0)));
    }

    // Takes ownership of the shape and keeps the body; the returned pointer stays valid as the
    // vector grows, since its elements are pointers. Mass 0 makes a static body and leaves the
    // inertia zero. Deactivation is off, so resting bodies keep being solved.
    btRigidBody* Body(btCollisionShape* shape, float mass, const btVector3& at) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btTransform t = btTransform::getIdentity();
        t.setOrigin(at);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = t;
        info.m_friction = 0.6f;
        auto& body = bodies.emplace_back(std::make_unique<btRigidBody>(info));
        body->setActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(body.get());
        return body.get();
    }

    // Moves the last body made, so the pusher must stay last. The time passed equals the fixed
    // step and one substep is allowed, so each call runs one 0.02 s step without interpolation.
    void Step() {
        btRigidBody* pusher = bodies.back().get();
        btTransform t = pusher->getWorldTransform();
        t.setOrigin(t.getOrigin() - btVector3(0.01f, 0, 0));
        pusher->setWorldTransform(t);
        world->stepSimulation(0.02f, 1, 0.02f);
    }

    // The world holds plain pointers to joints and bodies, so they are taken out, joints first,
    // before the members that own them are destroyed.
    ~Scene() {
        for (auto& j : joints)
            world->removeConstraint(j.get());
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }
};

// Counts the solves whose rows the solver put in another order than Bullet's.
class ProbedRowSolver : public RowSolver {
  public:
    int reordered = 0;

  protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override {
        // The base call must come first, as it fills the order pools. An untouched pool holds 0,
        // 1, 2 and so on; {0, 2, 1} counts as moved. A solve adds one at most, however many rows
        // changed place.
        const btScalar r =
            RowSolver::solveGroupCacheFriendlySetup(bodies, numBodies, manifolds, numManifolds,
                                                    constraints, numConstraints, info, debugDrawer);
        bool moved = false;
        for (auto* order : {&m_orderNonContactConstraintPool, &m_orderTmpConstraintPool,
                            &m_orderFrictionConstraintPool})
            for (int i = 0; i < order->size(); ++i)
                moved = moved || (*order)[i] != i;
        reordered += moved ? 1 : 0;
        return r;
    }
};

// Both scenes must have been built alike, since bodies are paired by index. A failed ASSERT leaves
// this function but not the calling test, which goes on stepping.
void ExpectSameBodies(const Scene& bullet, const Scene& ours, int step, int mode) {
    for (size_t i = 0; i < bullet.bodies.size(); ++i) {
        const btRigidBody& a = *bullet.bodies[i];
        const btRigidBody& b = *ours.bodies[i];
        ASSERT_TRUE(SameBits(a.getWorldTransform(), b.getWorldTransform()))
            << "mode " << mode << " body " << i << " step " << step;
        ASSERT_TRUE(SameBits(a.getLinearVelocity(), b.getLinearVelocity()))
            << "mode " << mode << " body " << i << " step " << step;
        ASSERT_TRUE(SameBits(a.getAngularVelocity(), b.getAngularVelocity()))
            << "mode " << mode << " body " << i << " step " << step;
    }
}

TEST(PhysicsRowSolver, AWorldStepsToTheSameBitsAsWithBulletsRows) {
    Scene bullet(std::make_unique<btSequentialImpulseConstraintSolver>());
    auto probed = std::make_unique<ProbedRowSolver>();
    // Taken before the solver is moved into the scene. The object itself stays where it is, so the
    // counter can be read for as long as the scene lives.
    ProbedRowSolver& probe = *probed;
    Scene ours(std::move(probed));
    for (int n = 0; n < 300; ++n) {
        bullet.Step();
        ours.Step();
        ExpectSameBodies(bullet, ours, n, bullet.world->getSolverInfo().m_solverMode);
    }
    // The world ran our rows, not Bullet's, and had contacts to solve.
    EXPECT_EQ(ours.solver->getActiveConstraintRowSolverGeneric(), &engine::SolveRowGeneric);
    EXPECT_EQ(ours.solver->getActiveConstraintRowSolverLowerLimit(), &engine::SolveRowLowerLimit);
    EXPECT_GT(ours.dispatcher.getNumManifolds(), 0);
    // Rows were solved in another order than Bullet's in most steps.
    EXPECT_GT(probe.reordered, 250);
    // And the bodies moved: the legs turned and the box slid.
    EXPECT_GT(std::abs(ours.bodies[2]->getWorldTransform().getOrigin().x() - 0.3f), 0.01f);
    EXPECT_GT(std::abs(ours.bodies[9]->getWorldTransform().getOrigin().x() + 1.0f), 0.1f);
}

// Solver modes the engine does not use go through Bullet's own pass; they, and
// a world whose every contact and joint ends for a while, keep the same bits.
TEST(PhysicsRowSolver, OtherSolverModesAndAnEmptySolveKeepTheSameBits) {
    const int defaults = btContactSolverInfo().m_solverMode;
    for (const int mode : {defaults | SOLVER_USE_2_FRICTION_DIRECTIONS,
                           defaults | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS,
                           defaults | SOLVER_RANDMIZE_ORDER, defaults}) {
        // New solvers for each mode start from the same random seed, which the solver itself
        // keeps, so randomized order shuffles both scenes alike.
        Scene bullet(std::make_unique<btSequentialImpulseConstraintSolver>());
        Scene ours(std::make_unique<RowSolver>());
        for (Scene* scene : {&bullet, &ours})
            scene->world->getSolverInfo().m_solverMode = mode;
        const bool empty = mode == defaults;
        for (int n = 0; n < 120; ++n) {
            if (empty && n == 40) {
                // Everything lets go of each other and flies apart, high above
                // the ground.
                for (Scene* scene : {&bullet, &ours}) {
                    for (auto& j : scene->joints)
                        scene->world->removeConstraint(j.get());
                    // Starts at 1 to leave the ground in place. The others are set 10 m apart at a
                    // height of 30; from rest, the remaining 80 steps (1.6 s) let them fall about
                    // 12.6 m, so none lands again.
                    for (size_t i = 1; i < scene->bodies.size(); ++i) {
                        btTransform t = scene->bodies[i]->getWorldTransform();
                        t.setOrigin(btVector3(10.0f * static_cast<float>(i), 30, 0));
                        scene->bodies[i]->setWorldTransform(t);
                    }
                    // Must follow the removal above, since clearing destroys the joints. The
                    // scene's destructor then finds none left to remove.
                    scene->joints.clear();
                }
            }
            bullet.Step();
            ours.Step();
            ExpectSameBodies(bullet, ours, n, mode);
            if (empty && n == 60) {
                EXPECT_EQ(ours.dispatcher.getNumManifolds(), 0);
            }
        }
    }
}

}  // namespace

// New worlds can be switched back to Bullet's own solver and forth while the game runs.
TEST(PhysicsRowSolver, NewWorldsGetTheSolverChosenLast) {
    // The choice is shared by the whole program, so it is put back as soon as both solvers exist;
    // later tests then see what they would have seen, and solvers already made keep their type.
    const engine::ConstraintSolverChoice before = engine::ChosenConstraintSolver();
    engine::ChooseConstraintSolver(engine::ConstraintSolverChoice::Bullet);
    auto bullets = engine::MakeConstraintSolver();
    engine::ChooseConstraintSolver(engine::ConstraintSolverChoice::Rows);
    auto ours = engine::MakeConstraintSolver();
    engine::ChooseConstraintSolver(before);

    // Checked before the solvers move into their scenes: afterwards get() returns null, and a
    // dynamic_cast of null is null whatever the type was.
    EXPECT_EQ(dynamic_cast<RowSolver*>(bullets.get()), nullptr);
    EXPECT_NE(dynamic_cast<RowSolver*>(ours.get()), nullptr);
    // Each solves with its own rows once it has set up a solve.
    Scene bullet(std::move(bullets)), rows(std::move(ours));
    for (int n = 0; n < 5; ++n) {
        bullet.Step();
        rows.Step();
    }
    EXPECT_NE(bullet.solver->getActiveConstraintRowSolverGeneric(), &engine::SolveRowGeneric);
    EXPECT_EQ(rows.solver->getActiveConstraintRowSolverGeneric(), &engine::SolveRowGeneric);
    ExpectSameBodies(bullet, rows, 5, bullet.world->getSolverInfo().m_solverMode);
}
