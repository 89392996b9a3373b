// Changes made by game code reach the simulation by themselves: collider
// setters, moves of a collider's object or of any of its parents, rescaling,
// reparenting and mesh edits, each seen by a ray cast down onto the shape;
// joint setters, each seen in how the joined body moves in the next step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/physics_fixture.h"

#include <limits>

using namespace engine;
using physics_test::CubeMesh;

namespace {

// A world with its physics; the ray is cast straight down.
struct Scene {
    World world;
    PhysicsWorld physics{world};
    FrameRunner runner{world};

    void Steps(int n) { runner.Advance(n, 0.02); }
    GameObject* Object(const char* name, Transform* parent = nullptr) {
        return world.CreateObject(name, parent);
    }
    // Where the ray first meets a solid collider, or -100 when it meets none.
    float TopAt(float x = 0.0f) {
        PhysicsWorld::RaycastHit hit;
        if (!physics.Raycast({x, 20, 0}, {0, -1, 0}, 40, &hit)) return -100.0f;
        return hit.point.y;
    }
};

// A scene, a change to it, and the top the ray finds before and after.
struct SyncCase {
    std::string name;
    std::function<void(Scene&, GameObject*&)> build;  // keeps the object to change
    std::function<void(GameObject*)> change;
    float before, after;
};

TEST(PhysicsSyncTest, EveryKindOfChangeReachesTheSimulation) {
    auto staticBox = [](Scene& t, GameObject*& keep) {
        keep = t.Object("box");
        keep->AddComponent<BoxCollider>();
    };
    auto kinematicBody = [](Scene& t) {
        GameObject* body = t.Object("body");
        auto* rb = body->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        return body;
    };
    const SyncCase cases[] = {
        {"the parent of a static box moves",
         [](Scene& t, GameObject*& keep) {
             keep = t.Object("root");
             t.Object("box", &keep->transform())->AddComponent<BoxCollider>();
         },
         [](GameObject* root) {
             root->transform().SetPosition({0, 2, 0});
         },
         0.5f, 2.5f},
        {"a static box is resized", staticBox,
         [](GameObject* box) {
             box->GetComponent<BoxCollider>()->SetSize({1, 3, 1});
         },
         0.5f, 1.5f},
        {"a static box moves off centre", staticBox,
         [](GameObject* box) {
             box->GetComponent<BoxCollider>()->SetCenter({0, 1, 0});
         },
         0.5f, 1.5f},
        {"a static box is scaled", staticBox,
         [](GameObject* box) {
             box->transform().SetLocalScale({1, 4, 1});
         },
         0.5f, 2.0f},
        {"a static box becomes a trigger", staticBox,
         [](GameObject* box) { box->GetComponent<BoxCollider>()->SetTrigger(true); }, 0.5f,
         -100.0f},
        {"a trigger becomes solid",
         [](Scene& t, GameObject*& keep) {
             keep = t.Object("zone");
             keep->AddComponent<SphereCollider>()->SetTrigger(true);
         },
         [](GameObject* zone) { zone->GetComponent<SphereCollider>()->SetTrigger(false); }, -100.0f,
         0.5f},
        {"a static mesh gets new vertices",
         [](Scene& t, GameObject*& keep) {
             keep = t.Object("mesh");
             keep->AddComponent<MeshCollider>()->SetSharedMesh(CubeMesh(0.5f));
         },
         [](GameObject* o) {
             const auto& mesh = o->GetComponent<MeshCollider>()->sharedMesh();
             mesh->SetVertices(CubeMesh(1.0f)->vertices());
         },
         0.5f, 1.0f},
        {"a static mesh collider gets another mesh",
         [](Scene& t, GameObject*& keep) {
             keep = t.Object("mesh");
             keep->AddComponent<MeshCollider>()->SetSharedMesh(CubeMesh(0.5f));
         },
         [](GameObject* o) { o->GetComponent<MeshCollider>()->SetSharedMesh(CubeMesh(2.0f)); },
         0.5f, 2.0f},
        {"a collider moves on its body",
         [&](Scene& t, GameObject*& keep) {
             GameObject* body = kinematicBody(t);
             keep = t.Object("part", &body->transform());
             keep->AddComponent<BoxCollider>();
         },
         [](GameObject* part) {
             part->transform().SetLocalPosition({0, 1, 0});
         },
         0.5f, 1.5f},
        {"a collider of a body is resized",
         [&](Scene& t, GameObject*& keep) {
             keep = kinematicBody(t);
             keep->AddComponent<CapsuleCollider>();
         },
         [](GameObject* body) { body->GetComponent<CapsuleCollider>()->SetHeight(5.0f); }, 1.0f,
         2.5f},
        {"a static box is put on a body",
         [&](Scene& t, GameObject*& keep) {
             GameObject* body = kinematicBody(t);
             body->transform().SetPosition({3, 3, 0});
             staticBox(t, keep);
         },
         [&](GameObject* box) {
             Rigidbody* body = nullptr;
             for (Rigidbody* rb : box->world().FindObjectsOfType<Rigidbody>())
                 body = rb;
             box->transform().SetParent(&body->transform(), false);
             box->transform().SetLocalPosition({-3, 0, 0});
         },
         0.5f, 3.5f},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;  // a fresh world for each
        GameObject* target = nullptr;
        c.build(scene, target);
        scene.Steps(2);
        EXPECT_NEAR(scene.TopAt(), c.before, 0.02f);
        c.change(target);
        EXPECT_NEAR(scene.TopAt(), c.after, 0.02f);
        // And it stays so while nothing changes.
        scene.Steps(3);
        EXPECT_NEAR(scene.TopAt(), c.after, 0.02f);
    }
}

TEST(PhysicsSyncTest, AStaticColliderFollowsOnlyItsCurrentParents) {
    Scene s;
    auto Object = [&](const char* name, Transform* parent = nullptr) {
        return s.Object(name, parent);
    };
    auto TopAt = [&] { return s.TopAt(); };
    GameObject* a = Object("a");
    GameObject* b = Object("b");
    b->transform().SetPosition({0, 5, 0});
    GameObject* box = Object("box", &a->transform());
    box->AddComponent<BoxCollider>();
    s.Steps(1);
    box->transform().SetParent(&b->transform(), true);
    a->transform().SetPosition({0, -10, 0});  // no longer its parent
    EXPECT_NEAR(TopAt(), 0.5f, 0.02f);
    b->transform().SetPosition({0, 8, 0});  // moves the box by 3
    EXPECT_NEAR(TopAt(), 3.5f, 0.02f);
    s.world.Destroy(b);  // it goes with its parent, at once for the physics
    EXPECT_NEAR(TopAt(), -100.0f, 0.02f);
}

TEST(PhysicsSyncTest, AKinematicBodyUnderAFallingOneGoesWithIt) {
    Scene s;
    GameObject* faller = s.Object("faller");
    faller->transform().SetPosition({0, 10, 0});
    faller->AddComponent<BoxCollider>();
    faller->AddComponent<Rigidbody>();
    GameObject* rider = s.Object("rider", &faller->transform());
    rider->transform().SetLocalPosition({3, 0, 0});
    rider->AddComponent<BoxCollider>();
    rider->AddComponent<Rigidbody>()->SetKinematic(true);
    s.Steps(25);
    const float y = rider->transform().position().y;
    EXPECT_LT(y, 9.5f);
    EXPECT_NEAR(s.TopAt(3.0f), y + 0.5f, 0.02f);
    EXPECT_NEAR(s.TopAt(0.0f), faller->transform().position().y + 0.5f, 0.02f);
}

// A wheel spinning at 90 degrees a second on a hinge about z, held by a
// kinematic anchor without colliders; a free faller with gravity off to the
// side; gravity on the wheel. A change is made (twice for some: the first
// value is overwritten before the step), then one step is taken.
struct JointScene : Scene {
    Rigidbody* anchor = nullptr;
    Rigidbody* faller = nullptr;
    Rigidbody* wheel = nullptr;
    HingeJoint* hinge = nullptr;

    JointScene() {
        anchor = Object("anchor")->AddComponent<Rigidbody>();
        anchor->SetKinematic(true);
        GameObject* f = Object("faller");
        f->transform().SetPosition({5, 0, 0});
        faller = f->AddComponent<Rigidbody>();
        GameObject* w = Object("wheel");
        w->AddComponent<BoxCollider>()->SetSize({1.0f, 0.2f, 0.2f});
        wheel = w->AddComponent<Rigidbody>();
        hinge = w->AddComponent<HingeJoint>();
        hinge->SetAxis({0, 0, 1});
        hinge->SetConnectedBody(anchor);
        hinge->SetUseMotor(true);
        hinge->SetMotor({90, 1000, false});
        Steps(10);
    }
};

struct JointCase {
    std::string name;
    std::function<void(JointScene&)> change;
    std::function<void(JointScene&)> check;  // after one step
};

TEST(PhysicsSyncTest, EveryJointChangeActsAtTheNextStepAndTheLastOneCounts) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const JointCase cases[] = {
        {"the motor turns the other way",
         [](JointScene& s) {
             s.hinge->SetMotor({45, 1000, false});
             s.hinge->SetMotor({-90, 1000, false});
         },
         [](JointScene& s) { EXPECT_NEAR(s.hinge->velocity(), -90.0f, 1.0f); }},
        {"the motor is switched off while the wheel is kicked",
         [](JointScene& s) {
             s.hinge->SetMotor({-90, 1000, false});
             s.hinge->SetUseMotor(false);
             s.wheel->SetAngularVelocity({0, 0, glm::radians(180.0f)});
         },
         [](JointScene& s) { EXPECT_NEAR(s.hinge->velocity(), 180.0f, 1.0f); }},
        {"limits close in on the hinge",
         [](JointScene& s) {
             s.hinge->SetUseLimits(true);
             s.hinge->SetLimits({-720, 720});
             s.hinge->SetLimits({-1, 1});
         },
         [](JointScene& s) { EXPECT_LE(s.hinge->velocity(), 1.0f); }},
        {"the axis turns to x",
         [](JointScene& s) {
             s.hinge->SetAxis({0, 1, 0});
             s.hinge->SetAxis({1, 0, 0});
         },
         [](JointScene& s) {
             const glm::vec3 w = glm::degrees(s.wheel->angularVelocity());
             EXPECT_GT(w.x, 60.0f);  // the solver gets most of the way in one step
             EXPECT_NEAR(w.z, 0.0f, 1.0f);
         }},
        {"the anchor moves off the wheel's centre",
         [](JointScene& s) {
             s.hinge->SetAnchor({1, 0, 0});
         },
         [](JointScene& s) {
             // It now turns about a point 1 m away: its centre moves, towards
             // w * r (1.57 m/s), where it stood still before.
             EXPECT_GT(glm::length(s.wheel->velocity()), 0.5f);
         }},
        {"the wheel is hung on the faller",
         [](JointScene& s) {
             s.hinge->SetConnectedBody(nullptr);
             s.hinge->SetConnectedBody(s.faller);
         },
         [](JointScene& s) {
             EXPECT_NEAR(s.wheel->velocity().y, -9.81f * 0.02f, 0.05f);
             EXPECT_NEAR(s.hinge->velocity(), 90.0f, 2.0f);
         }},
        {"the connected anchor is given 2 m up",
         [](JointScene& s) {
             s.hinge->SetConnectedAnchor({0, 2, 0});
             s.hinge->SetAutoConfigureConnectedAnchor(false);
         },
         [](JointScene& s) { EXPECT_GT(s.wheel->velocity().y, 1.0f); }},
        {"the hinge is made to break under the wheel's weight",
         [](JointScene& s) { s.hinge->SetBreakForce(0.01f); },
         [](JointScene& s) {
             EXPECT_TRUE(s.hinge->broken());
             EXPECT_LT(s.wheel->velocity().y, -0.1f);
         }},
        {"a breaking force set and taken back",
         [&](JointScene& s) {
             s.hinge->SetBreakTorque(0.01f);
             s.hinge->SetBreakTorque(kInf);
         },
         [](JointScene& s) {
             EXPECT_FALSE(s.hinge->broken());
             EXPECT_NEAR(s.wheel->velocity().y, 0.0f, 0.01f);
         }},
    };
    for (const JointCase& c : cases) {
        SCOPED_TRACE(c.name);
        JointScene s;
        ASSERT_NEAR(s.hinge->velocity(), 90.0f, 1.0f);
        c.change(s);
        s.Steps(1);
        c.check(s);
    }
}

}  // namespace
