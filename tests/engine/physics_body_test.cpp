// Rigid bodies on the physics step: gravity, kinematic bodies and switching
// between the two, impulses and forces, moves made by game code, time scale,
// scale of child colliders, leaving the simulation and determinism.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/time/Time.h"
#include "tests/engine/physics_fixture.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class PhysicsBodyTest : public PhysicsFixture {};

TEST_F(PhysicsBodyTest, DynamicBodyFallsAndKinematicOneHangs) {
    Rigidbody* falling = Box("falling", {0, 10, 0}, glm::vec3(1), 1);
    Rigidbody* held = Box("held", {5, 10, 0}, glm::vec3(1), 1, true);
    Steps(50);
    // One second of free fall: v = -g t, y = y0 - g t^2 / 2.
    EXPECT_NEAR(falling->velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(falling->transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(held->transform().position().y, 10.0f);
    EXPECT_EQ(held->velocity(), glm::vec3(0));
}

TEST_F(PhysicsBodyTest, KinematicSwitchesBothWaysAtRunTime) {
    Rigidbody* rb = Box("box", {0, 10, 0}, glm::vec3(1), 2, true);
    Steps(10);
    EXPECT_FLOAT_EQ(rb->transform().position().y, 10.0f);
    rb->SetKinematic(false);
    Steps(25);
    const float dropped = rb->transform().position().y;
    EXPECT_LT(dropped, 9.0f);
    EXPECT_LT(rb->velocity().y, -4.0f);
    rb->SetKinematic(true);
    EXPECT_EQ(rb->velocity(), glm::vec3(0));
    Steps(25);
    EXPECT_NEAR(rb->transform().position().y, dropped, 1e-5f);
    // Dynamic again: it starts from rest, not with the fall it had.
    rb->SetKinematic(false);
    Steps(1);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(PhysicsBodyTest, ImpulseChangesVelocityByImpulseOverMassAtOnce) {
    struct Case {
        float mass;
        glm::vec3 impulse;
        bool simulatedFirst;  // the body has been through a step already
    };
    const Case cases[] = {{2, {2, 0, 0}, false},
                          {2, {2, 0, 0}, true},
                          {5, {0, 100, 0}, true},
                          {0.5f, {-75, 75, 0}, true},
                          {5, {1100, 200, 0}, false}};
    for (const Case& c : cases) {
        World w;
        PhysicsWorld p(w);
        FrameRunner r(w);
        GameObject* o = w.CreateObject("body");
        o->AddComponent<BoxCollider>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(c.mass);
        rb->SetUseGravity(false);
        if (c.simulatedFirst) r.Advance(1, 0.02);
        rb->AddForce(c.impulse, ForceMode::Impulse);
        const glm::vec3 expected = c.impulse / c.mass;
        EXPECT_NEAR(glm::length(rb->velocity() - expected), 0.0f, 1e-4f) << "mass " << c.mass;
        // And the body really moves at that speed.
        r.Advance(10, 0.02);
        EXPECT_NEAR(glm::length(rb->transform().position() - expected * 0.2f), 0.0f, 1e-3f)
            << "mass " << c.mass;
    }
}

TEST_F(PhysicsBodyTest, ForcesActOverTheStepAndConstantForceEveryStep) {
    Rigidbody* pushed = Box("pushed", {0, 0, 0}, glm::vec3(1), 2);
    pushed->SetUseGravity(false);
    auto* cf = pushed->gameObject().AddComponent<ConstantForce>();
    cf->force = {4, 0, 0};
    Rigidbody* once = Box("once", {0, 0, 5}, glm::vec3(1), 2);
    once->SetUseGravity(false);
    once->AddForce({4, 0, 0});  // one step only
    Steps(50);
    // F / m * t.
    EXPECT_NEAR(pushed->velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(once->velocity().x, 4.0f / 2.0f * 0.02f, 1e-5f);
    // The weight of the walker: a constant downward force adds to gravity.
    cf->force = {0, -10, 0};
    const float vy = pushed->velocity().y;
    Steps(50);
    EXPECT_NEAR(pushed->velocity().y - vy, -5.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, NoStepsWhileTimeScaleIsZero) {
    Rigidbody* rb = Box("box", {0, 10, 0}, glm::vec3(1), 1);
    Steps(5);
    const long long steps = physics.stepCount();
    const glm::vec3 at = rb->transform().position();
    Time::SetTimeScale(0.0f);
    Steps(60);
    EXPECT_EQ(physics.stepCount(), steps);
    EXPECT_EQ(rb->transform().position(), at);
    Time::SetTimeScale(0.5f);
    Steps(60);  // 1.2 s of real time is 0.6 s of game time: 30 steps
    EXPECT_EQ(physics.stepCount(), steps + 30);
    Time::SetTimeScale(1.0f);
}

TEST_F(PhysicsBodyTest, GameCodeTeleportsAndTheRecoveryOrderWorks) {
    Ground();
    Rigidbody* rb = Box("walker", {0, 3, 0}, glm::vec3(1), 5);
    rb->SetVelocity({3, 0, 0});
    Steps(20);
    // A plain move of the transform puts the body there and keeps its motion.
    const glm::vec3 v = rb->velocity();
    rb->transform().SetPosition({-20, 6, 0});
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, -20 + v.x * 0.02f, 0.01f);
    EXPECT_NEAR(rb->velocity().x, v.x, 0.01f);
    // Recovery: kinematic, stopped, moved, released, all in one frame.
    rb->SetKinematic(true);
    rb->SetVelocity(glm::vec3(0));
    rb->transform().SetPosition({10, 10, 0});
    rb->SetKinematic(false);
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(PhysicsBodyTest, ChildCollidersFollowTheirWorldScale) {
    // A body whose collider sits on a child, scaled (2, 2, 1) from above.
    Ground();
    auto rest = [&](glm::vec3 scale) {
        World w;
        PhysicsWorld p(w);
        FrameRunner r(w);
        GameObject* ground = w.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        GameObject* body = w.CreateObject("body");
        body->transform().SetPosition({0, 2, 0});
        body->transform().SetLocalScale(scale);
        body->AddComponent<Rigidbody>();
        GameObject* holder = w.CreateObject("holder", &body->transform());
        GameObject* piece = w.CreateObject("piece", &holder->transform());
        auto* mc = piece->AddComponent<MeshCollider>();
        mc->SetSharedMesh(physics_test::CubeMesh(0.25f));
        mc->SetConvex(true);
        r.Advance(150, 0.02);
        return body->transform().position().y;
    };
    EXPECT_NEAR(rest(glm::vec3(1)), 0.25f, 0.02f);
    EXPECT_NEAR(rest({2, 2, 1}), 0.5f, 0.02f);
    // A scale set after the body is in the simulation counts too.
    GameObject* body = world.CreateObject("late");
    body->transform().SetPosition({5, 2, 0});
    body->AddComponent<Rigidbody>();
    auto* box = body->AddComponent<BoxCollider>();
    box->SetSize(glm::vec3(0.5f));
    Steps(100);
    EXPECT_NEAR(body->transform().position().y, 0.25f, 0.02f);
    body->transform().SetLocalScale({1, 4, 1});
    body->transform().SetPosition({5, 1.5f, 0});
    Steps(100);
    EXPECT_NEAR(body->transform().position().y, 1.0f, 0.02f);
}

TEST_F(PhysicsBodyTest, BodiesLeaveWhenDestroyedOrDeactivatedAndComeBack) {
    Ground();
    Rigidbody* a = Box("a", {0, 0.5f, 0}, glm::vec3(1), 1);
    Rigidbody* b = Box("b", {3, 5, 0}, glm::vec3(1), 1);
    Steps(2);
    EXPECT_EQ(physics.simulatedBodyCount(), 2);
    b->gameObject().SetActive(false);
    Steps(30);
    EXPECT_EQ(physics.simulatedBodyCount(), 1);
    const float hung = b->transform().position().y;
    Steps(30);
    EXPECT_EQ(b->transform().position().y, hung);  // not simulated
    b->gameObject().SetActive(true);
    Steps(10);
    EXPECT_EQ(physics.simulatedBodyCount(), 2);
    EXPECT_LT(b->transform().position().y, hung);
    Destroy(&a->gameObject());
    Steps(2);
    EXPECT_EQ(physics.simulatedBodyCount(), 1);
}

// A small pile with a push, run for a while; its poses at the end.
std::vector<float> RunPile(World& w, FrameRunner& r) {
    std::vector<GameObject*> made;
    GameObject* g = w.CreateObject("ground");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
    made.push_back(g);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = w.CreateObject("b");
        o->transform().SetPosition({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
        o->transform().SetEulerAngles({7.0f * i, 11.0f * i, 0});
        o->AddComponent<BoxCollider>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(1.0f + i);
        bodies.push_back(rb);
        made.push_back(o);
    }
    r.Advance(20, 0.02);
    bodies[3]->AddForce({30, 60, 0}, ForceMode::Impulse);
    r.Advance(200, 0.02);
    std::vector<float> out;
    for (Rigidbody* rb : bodies) {
        const glm::vec3 at = rb->transform().position();
        const glm::quat q = rb->transform().rotation();
        out.insert(out.end(), {at.x, at.y, at.z, q.w, q.x, q.y, q.z});
    }
    for (GameObject* o : made)
        Destroy(o);
    r.Advance(1, 0.02);
    return out;
}

// The step writes back only what moved: a body held in place keeps its
// transform untouched, and a part welded under a falling parent follows it
// through the parent alone, at the placement it was welded with.
TEST_F(PhysicsBodyTest, OnlyBodiesThatMoveAreWrittenBack) {
    Rigidbody* held = Box("held", {5, 3, 0}, glm::vec3(0.5f), 1);
    held->SetConstraints(FreezeAll);
    Rigidbody* parent = Box("parent", {0, 5, 0}, glm::vec3(0.5f), 1);
    parent->SetAngularVelocity({0, 0, 2});
    GameObject* child = world.CreateObject("child", &parent->transform());
    child->transform().SetLocalPosition({0.8f, 0.1f, 0});
    child->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.3f));
    child->AddComponent<Rigidbody>()->SetMass(0.5f);
    child->AddComponent<FixedJoint>()->SetConnectedBody(parent);
    Steps(2);
    const unsigned long long heldStamp = held->transform().LocalStamp();
    const unsigned long long childStamp = child->transform().LocalStamp();
    const glm::vec3 parentWas = parent->position();
    Steps(40);
    EXPECT_EQ(held->transform().LocalStamp(), heldStamp);
    EXPECT_EQ(held->position(), glm::vec3(5, 3, 0));
    EXPECT_LT(parent->position().y, parentWas.y - 1.0f);
    EXPECT_EQ(child->transform().LocalStamp(), childStamp);
    EXPECT_NEAR(glm::length(child->transform().localPosition() - glm::vec3(0.8f, 0.1f, 0)), 0.0f,
                1e-6f);
    EXPECT_NEAR(glm::length(child->GetComponent<Rigidbody>()->angularVelocity() -
                            parent->angularVelocity()),
                0.0f, 1e-4f);
}

TEST_F(PhysicsBodyTest, SameInputsGiveTheSameResult) {
    const std::vector<float> first = RunPile(world, runner);
    // The same world again, after everything went (a scene load): the
    // simulation starts afresh.
    const std::vector<float> again = RunPile(world, runner);
    ASSERT_EQ(first.size(), again.size());
    EXPECT_EQ(0, std::memcmp(first.data(), again.data(), first.size() * sizeof(float)));
    // And a separate world.
    World w;
    PhysicsWorld p(w);
    FrameRunner r(w);
    const std::vector<float> other = RunPile(w, r);
    EXPECT_EQ(0, std::memcmp(first.data(), other.data(), first.size() * sizeof(float)));
}

}  // namespace
