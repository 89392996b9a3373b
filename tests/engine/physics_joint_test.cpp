// Joints: hinge motors (target speed, sign, torque limit, free spin), fixed
// joints that hold bodies rigidly together, and the walker's case of a motor
// turning a light mount that carries a heavier welded leg.
#include <gtest/gtest.h>

#include "tests/engine/physics_fixture.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class PhysicsJointTest : public PhysicsFixture {
  protected:
    // A wheel on a hinge about world z, held by a kinematic anchor.
    HingeJoint* Wheel(glm::vec3 at, float mass, JointMotor motor) {
        Rigidbody* anchor = Box("anchor", at, glm::vec3(0.2f), 5, true);
        Rigidbody* wheel = Box("wheel", at, {1.0f, 0.2f, 0.2f}, mass);
        wheel->SetUseGravity(false);
        auto* hinge = wheel->gameObject().AddComponent<HingeJoint>();
        hinge->SetAxis({0, 0, 1});
        hinge->SetConnectedBody(anchor);
        hinge->SetUseMotor(true);
        hinge->SetMotor(motor);
        return hinge;
    }
};

TEST_F(PhysicsJointTest, HingeMotorSettlesAtItsTargetInTheRightSense) {
    struct Case {
        float target;
        float force;
    };
    const Case cases[] = {{90, 10}, {-90, 10}, {180, 50}, {-100, 100}};
    for (const Case& c : cases) {
        World w;
        PhysicsWorld p(w);
        FrameRunner r(w);
        GameObject* anchor = w.CreateObject("anchor");
        auto* ab = anchor->AddComponent<Rigidbody>();
        ab->SetKinematic(true);
        GameObject* wheel = w.CreateObject("wheel");
        wheel->AddComponent<BoxCollider>()->SetSize({1.0f, 0.2f, 0.2f});
        auto* rb = wheel->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        auto* hinge = wheel->AddComponent<HingeJoint>();
        hinge->SetAxis({0, 0, 1});
        hinge->SetConnectedBody(ab);
        hinge->SetUseMotor(true);
        hinge->SetMotor({c.target, c.force, false});
        r.Advance(100, 0.02);
        EXPECT_NEAR(hinge->velocity(), c.target, std::abs(c.target) * 0.03f) << c.target;
        EXPECT_NEAR(glm::degrees(rb->angularVelocity().z), c.target, std::abs(c.target) * 0.03f);
        // The sense is that of Transform::Rotate about the axis: a positive
        // target turns x towards y.
        const glm::vec3 x = wheel->transform().rotation() * glm::vec3(1, 0, 0);
        r.Advance(1, 0.02);
        const glm::vec3 x2 = wheel->transform().rotation() * glm::vec3(1, 0, 0);
        EXPECT_GT(glm::cross(x, x2).z * c.target, 0.0f) << c.target;
    }
}

TEST_F(PhysicsJointTest, MotorTorqueIsLimitedByItsForce) {
    // Torque 0.5 N*m on a body of inertia I reaches tau / I * t.
    HingeJoint* hinge = Wheel({0, 0, 0}, 1.0f, {3600, 0.5f, false});
    Steps(10);
    // Box 1 x 0.2 x 0.2 of 1 kg about z: I = (1 + 0.04) / 12.
    const float inertia = (1.0f + 0.04f) / 12.0f;
    EXPECT_NEAR(hinge->velocity(), glm::degrees(0.5f / inertia * 0.2f), 3.0f);
}

TEST_F(PhysicsJointTest, FreeSpinNeverBrakesButTheMotorDoes) {
    HingeJoint* free = Wheel({0, 0, 0}, 1, {90, 20, true});
    HingeJoint* held = Wheel({0, 5, 0}, 1, {90, 20, false});
    Steps(1);
    auto* freeBody = free->gameObject().GetComponent<Rigidbody>();
    auto* heldBody = held->gameObject().GetComponent<Rigidbody>();
    freeBody->SetAngularVelocity({0, 0, glm::radians(360.0f)});
    heldBody->SetAngularVelocity({0, 0, glm::radians(360.0f)});
    Steps(25);
    EXPECT_GT(free->velocity(), 330.0f);  // only the angular drag slows it
    EXPECT_NEAR(held->velocity(), 90.0f, 3.0f);
    // And it still drives a slow wheel up to its target.
    freeBody->SetAngularVelocity(glm::vec3(0));
    Steps(50);
    EXPECT_NEAR(free->velocity(), 90.0f, 3.0f);
}

TEST_F(PhysicsJointTest, MotorChangedAtRunTimeTakesEffect) {
    HingeJoint* hinge = Wheel({0, 0, 0}, 1, {100, 50, false});
    Steps(50);
    EXPECT_NEAR(hinge->velocity(), 100.0f, 3.0f);
    JointMotor m = hinge->motor();  // the game copies it, changes it, writes it back
    m.targetVelocity = -130;
    m.force = 130;
    hinge->SetMotor(m);
    Steps(50);
    EXPECT_NEAR(hinge->velocity(), -130.0f, 4.0f);
    hinge->SetUseMotor(false);
    const float coasting = hinge->velocity();
    Steps(10);
    EXPECT_NEAR(hinge->velocity(), coasting, std::abs(coasting) * 0.05f);
}

TEST_F(PhysicsJointTest, LimitsStopTheHingeWithinTheirRange) {
    HingeJoint* up = Wheel({0, 0, 0}, 1, {90, 20, false});
    HingeJoint* down = Wheel({0, 5, 0}, 1, {-90, 20, false});
    for (HingeJoint* h : {up, down}) {
        h->SetUseLimits(true);
        h->SetLimits({-20, 30});
    }
    Steps(100);
    EXPECT_NEAR(up->angle(), 30.0f, 2.0f);
    EXPECT_NEAR(down->angle(), -20.0f, 2.0f);
    EXPECT_NEAR(up->velocity(), 0.0f, 2.0f);
    // The angle follows the motor's sense: turning x towards y counts positive.
    const glm::vec3 x = up->transform().rotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(glm::degrees(std::atan2(x.y, x.x)), 30.0f, 2.0f);
}

TEST_F(PhysicsJointTest, FixedJointHoldsTwoBodiesRigidlyTogether) {
    Ground();
    Rigidbody* a = Box("a", {0, 3, 0}, glm::vec3(0.5f), 0.2f);
    Rigidbody* b = Box("b", {0.6f, 3.2f, 0.1f}, {1.0f, 0.3f, 0.3f}, 2.0f);
    b->transform().SetEulerAngles({0, 0, 30});
    auto* weld = b->gameObject().AddComponent<FixedJoint>();
    weld->SetConnectedBody(a);
    a->SetAngularVelocity({0, 0, 6});
    const glm::vec3 offset = glm::inverse(a->transform().rotation()) *
                             (b->transform().position() - a->transform().position());
    const glm::quat rel = glm::inverse(a->transform().rotation()) * b->transform().rotation();
    float drift = 0, turn = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        if (i == 40) a->AddForce({5, 4, 0}, ForceMode::Impulse);
        const glm::vec3 o = glm::inverse(a->transform().rotation()) *
                            (b->transform().position() - a->transform().position());
        drift = std::max(drift, glm::length(o - offset));
        turn =
            std::max(turn, physics_test::AngleBetween(rel, glm::inverse(a->transform().rotation()) *
                                                               b->transform().rotation()));
    }
    EXPECT_LT(drift, 1e-4f);
    EXPECT_LT(turn, 0.01f);
    // Both fell together onto the ground.
    EXPECT_LT(a->transform().position().y, 1.5f);
    // Each keeps its own velocity in the game: the point velocity of the whole.
    const glm::vec3 w = a->angularVelocity();
    EXPECT_NEAR(glm::length(w - b->angularVelocity()), 0.0f, 1e-5f);
}

TEST_F(PhysicsJointTest, UnconnectedFixedJointHoldsItsBodyInTheWorld) {
    Rigidbody* rb = Box("leg", {0, 4, 0}, glm::vec3(1), 1);
    auto* joint = rb->gameObject().AddComponent<FixedJoint>();
    Steps(30);
    EXPECT_FLOAT_EQ(rb->transform().position().y, 4.0f);
    Destroy(joint);
    Steps(30);
    EXPECT_LT(rb->transform().position().y, 3.0f);
}

// The walker: a kinematic body, a light mount on a motor hinge, and a heavier
// leg of many convex pieces welded to the mount. The motor must turn the pair
// at its target speed.
TEST_F(PhysicsJointTest, MotorTurnsALightMountWeldedToAHeavierLegAtTargetSpeed) {
    struct Case {
        float target, force, mountMass, legMass;
    };
    const Case cases[] = {{-180, 50, 0.2f, 0.5f}, {-100, 100, 0.2f, 1.0f}, {130, 130, 0.5f, 2.0f}};
    for (const Case& c : cases) {
        World w;
        PhysicsWorld p(w);
        FrameRunner r(w);
        GameObject* body = w.CreateObject("body");
        body->transform().SetPosition({0, 5, 0});
        body->AddComponent<BoxCollider>()->SetSize({1.5f, 0.5f, 1.0f});
        auto* bodyRb = body->AddComponent<Rigidbody>();
        bodyRb->SetMass(5);
        bodyRb->SetKinematic(true);
        GameObject* mount = w.CreateObject("mount", &body->transform());
        mount->transform().SetLocalPosition({0, 0, -0.6f});
        mount->AddComponent<SphereCollider>()->SetRadius(0.15f);
        auto* mountRb = mount->AddComponent<Rigidbody>();
        mountRb->SetMass(c.mountMass);
        auto* hinge = mount->AddComponent<HingeJoint>();
        hinge->SetAxis({0, 0, 1});
        hinge->SetConnectedBody(bodyRb);
        hinge->SetUseMotor(true);
        hinge->SetMotor({c.target, c.force, false});
        // The leg: an arc of 40 thin convex pieces, under the mount, scaled.
        GameObject* leg = w.CreateObject("leg");
        auto* legRb = leg->AddComponent<Rigidbody>();
        legRb->SetMass(c.legMass);
        auto* weld = leg->AddComponent<FixedJoint>();
        GameObject* holder = w.CreateObject("compoundParent", &leg->transform());
        for (int i = 0; i < 40; ++i) {
            GameObject* piece = w.CreateObject("piece", &holder->transform());
            const float a0 = 0.05f * i, a1 = 0.05f * (i + 1);
            std::vector<glm::vec3> v;
            for (float a : {a0, a1})
                for (float rr : {0.5f, 0.7f})
                    for (float z : {-0.1f, 0.1f})
                        v.emplace_back(rr * std::cos(a), rr * std::sin(a), z);
            auto mesh = std::make_shared<Mesh>();
            mesh->SetVertices(v);
            auto* mc = piece->AddComponent<MeshCollider>();
            mc->SetSharedMesh(mesh);
            mc->SetConvex(true);
        }
        leg->transform().SetParent(&mount->transform(), true);
        leg->transform().SetLocalPosition({0, 0, -0.2f});
        leg->transform().SetLocalScale({2, 2, 1});
        weld->SetConnectedBody(mountRb);
        r.Advance(100, 0.02);
        const float reached = glm::degrees(mountRb->angularVelocity().z);
        EXPECT_NEAR(reached, c.target, std::abs(c.target) * 0.05f) << c.target;
        EXPECT_NEAR(glm::degrees(legRb->angularVelocity().z), reached, 0.5f);
        EXPECT_NEAR(hinge->velocity(), c.target, std::abs(c.target) * 0.05f);
        // The leg keeps its place on the mount.
        EXPECT_NEAR(glm::length(leg->transform().localPosition() - glm::vec3(0, 0, -0.2f)), 0.0f,
                    1e-4f);
        // Replaced while the mount spins: the old leg goes, the mount keeps going.
        Destroy(leg);
        r.Advance(1, 0.02);
        EXPECT_NEAR(glm::degrees(mountRb->angularVelocity().z), c.target,
                    std::abs(c.target) * 0.1f);
        r.Advance(20, 0.02);
        EXPECT_NEAR(hinge->velocity(), c.target, std::abs(c.target) * 0.05f);
    }
}

}  // namespace
