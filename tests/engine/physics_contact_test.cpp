// Triggers and collision contacts: who hears them, how often, and what they
// carry; and kinematic moves that push what they touch.
#include <gtest/gtest.h>

#include "tests/engine/physics_fixture.h"

using namespace engine;
using physics_test::Listener;
using physics_test::PhysicsFixture;

namespace {

class PhysicsContactTest : public PhysicsFixture {};

TEST_F(PhysicsContactTest, TriggerEntryIsHeardOnceOnBothSides) {
    Ground();
    GameObject* coin = world.CreateObject("coin");
    coin->transform().SetPosition({0, 2, 0});
    auto* zone = coin->AddComponent<BoxCollider>();
    zone->SetTrigger(true);
    auto* coinHears = coin->AddComponent<Listener>();
    GameObject* ball = world.CreateObject("ball");
    ball->transform().SetPosition({0, 5, 0});
    auto* ballShape = ball->AddComponent<SphereCollider>();
    ballShape->SetRadius(0.1f);
    auto* ballRb = ball->AddComponent<Rigidbody>();
    auto* ballHears = ball->AddComponent<Listener>();
    Steps(150);
    EXPECT_EQ(coinHears->triggerEnters, 1);
    EXPECT_EQ(coinHears->triggerExits, 1);
    EXPECT_EQ(ballHears->triggerEnters, 1);
    EXPECT_EQ(ballHears->triggerExits, 1);
    EXPECT_EQ(coinHears->lastTriggerOther, ballShape);
    EXPECT_EQ(ballHears->lastTriggerOther, zone);
    EXPECT_EQ(ballShape->attachedRigidbody(), ballRb);
    EXPECT_EQ(zone->attachedRigidbody(), nullptr);
    // It passed through and rests on the ground.
    EXPECT_NEAR(ball->transform().position().y, 0.1f, 0.02f);
    EXPECT_EQ(ballHears->collisionEnters, 1);
}

TEST_F(PhysicsContactTest, TriggerSeesAKinematicBodyAndAPieceOfACompound) {
    GameObject* pad = world.CreateObject("pad");
    auto* zone = pad->AddComponent<SphereCollider>();
    zone->SetTrigger(true);
    zone->SetRadius(0.5f);
    auto* padHears = pad->AddComponent<Listener>();
    // A kinematic body with its collider on a child, moved into the trigger.
    GameObject* walker = world.CreateObject("walker");
    walker->transform().SetPosition({-3, 0, 0});
    auto* rb = walker->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    GameObject* part = world.CreateObject("part", &walker->transform());
    auto* shape = part->AddComponent<BoxCollider>();
    auto* bodyHears = walker->AddComponent<Listener>();
    auto* partHears = part->AddComponent<Listener>();
    Steps(2);
    EXPECT_EQ(padHears->triggerEnters, 0);
    walker->transform().SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_EQ(padHears->triggerEnters, 1);
    ASSERT_EQ(padHears->lastTriggerOther, shape);
    EXPECT_EQ(&padHears->lastTriggerOther->gameObject(), part);
    EXPECT_EQ(padHears->lastTriggerOther->attachedRigidbody(), rb);
    // Both the piece's object and its body's object hear it.
    EXPECT_EQ(partHears->triggerEnters, 1);
    EXPECT_EQ(bodyHears->triggerEnters, 1);
    Steps(10);
    EXPECT_EQ(padHears->triggerEnters, 1);
    // Every new entry counts again.
    walker->transform().SetPosition({-3, 0, 0});
    Steps(2);
    walker->transform().SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_EQ(padHears->triggerEnters, 2);
    EXPECT_EQ(padHears->triggerExits, 1);
}

TEST_F(PhysicsContactTest, CollisionBeginsOncePerContactOnBothSides) {
    GameObject* ground = Ground();
    auto* groundHears = ground->AddComponent<Listener>();
    Rigidbody* box = Box("box", {0, 2, 0}, glm::vec3(0.5f), 1);
    auto* boxHears = box->gameObject().AddComponent<Listener>();
    Steps(100);  // falls, lands, rests
    EXPECT_EQ(boxHears->collisionEnters, 1);
    EXPECT_EQ(groundHears->collisionEnters, 1);
    EXPECT_EQ(boxHears->collisionExits, 0);
    const Collision& c = boxHears->lastCollision;
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider>());
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // pushes the box up
    EXPECT_LT(c.relativeVelocity.y, -3.0f);   // it came down fast
    EXPECT_EQ(groundHears->lastCollision.rigidbody, box);
    EXPECT_LT(groundHears->lastCollision.contacts[0].normal.y, -0.9f);
    // Thrown up, it leaves the ground and lands again: a second contact.
    box->AddForce({0, 6, 0}, ForceMode::Impulse);
    Steps(100);
    EXPECT_EQ(boxHears->collisionExits, 1);
    EXPECT_EQ(boxHears->collisionEnters, 2);
    EXPECT_EQ(groundHears->collisionEnters, 2);
}

TEST_F(PhysicsContactTest, KinematicMillPushesABoxInsteadOfPassingThrough) {
    Ground();
    // A mill arm turning about y through the origin, moved every physics step.
    class Mill : public Component {
      public:
        Rigidbody* rb = nullptr;
        glm::vec3 eulerAngleVelocity{0, 90, 0};
        void OnPhysicsStep() override {
            rb->MoveRotation(rb->rotation() * EulerToQuat(eulerAngleVelocity * 0.02f));
        }
    };
    Rigidbody* arm = Box("arm", {0, 0.5f, 0}, {6, 1, 0.3f}, 1, true);
    arm->gameObject().AddComponent<Mill>()->rb = arm;
    // Turning about +y takes the arm from +x towards -z, into the box.
    Rigidbody* box = Box("box", {2, 0.25f, -1.0f}, glm::vec3(0.5f), 1);
    float fastest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        fastest = std::max(fastest, glm::length(box->velocity()));
    }
    // The arm's own speed there (pi/2 rad/s at 2.2 m) went into the box: a
    // teleported arm would only have shoved it out of the way.
    EXPECT_GT(fastest, 1.5f);
    // The arm swept past the box's place: the box was pushed along, never run through.
    EXPECT_GT(glm::length(box->transform().position() - glm::vec3(2, 0.25f, -1.0f)), 0.4f);
    const glm::vec3 local = glm::inverse(arm->transform().rotation()) *
                            (box->transform().position() - arm->transform().position());
    EXPECT_GT(std::abs(local.z), 0.15f + 0.2f);
    // The arm itself followed its moves exactly.
    EXPECT_NEAR(
        physics_test::AngleBetween(arm->transform().rotation(), EulerToQuat({0, 90 * 0.6f, 0})),
        0.0f, 0.05f);
}

TEST_F(PhysicsContactTest, DestroyedColliderEndsItsContactsQuietly) {
    GameObject* ground = Ground();
    auto* groundHears = ground->AddComponent<Listener>();
    Rigidbody* box = Box("box", {0, 0.25f, 0}, glm::vec3(0.5f), 1);
    Steps(10);
    EXPECT_EQ(groundHears->collisionEnters, 1);
    Destroy(&box->gameObject());
    Steps(10);
    EXPECT_EQ(groundHears->collisionExits, 0);
    EXPECT_EQ(physics.simulatedBodyCount(), 0);
}

TEST_F(PhysicsContactTest, RaycastHitsScaledStaticColliders) {
    GameObject* wall = world.CreateObject("wall");
    wall->transform().SetPosition({5, 0, 0});
    wall->transform().SetLocalScale({2, 1, 1});
    wall->AddComponent<BoxCollider>();
    PhysicsWorld::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, &hit));
    EXPECT_NEAR(hit.point.x, 4.0f, 1e-3f);
    EXPECT_EQ(hit.collider, wall->GetComponent<BoxCollider>());
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {-1, 0, 0}, 100));
}

// Two cubes as the pieces of one static collider: rays find each piece and
// nothing between them, a plank across both hears one contact, and new pieces
// take the old ones' place at the next step.
TEST_F(PhysicsContactTest, PiecesColliderIsItsPiecesAndTouchesAsOne) {
    auto cube = [](glm::vec3 c, std::vector<glm::vec3>& out) {
        for (int i = 0; i < 8; ++i)
            out.push_back(
                c + glm::vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    };
    std::vector<glm::vec3> points;
    cube({-2, 0, 0}, points);
    cube({2, 0, 0}, points);
    GameObject* rail = world.CreateObject("rail");
    auto* pieces = rail->AddComponent<ConvexPiecesCollider>();
    pieces->SetPieces(points, 8, 8);
    ASSERT_EQ(pieces->pieceCount(), 2);
    PhysicsWorld::RaycastHit hit;
    for (float x : {-2.0f, 2.0f}) {
        ASSERT_TRUE(physics.Raycast({x, 5, 0}, {0, -1, 0}, 10, &hit)) << x;
        EXPECT_NEAR(hit.point.y, 0.5f, 0.015f) << x;
        EXPECT_EQ(hit.collider, pieces);
    }
    EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10));

    Rigidbody* plank = Box("plank", {0, 1.5f, 0}, {5, 0.2f, 1}, 2);
    auto* hears = plank->gameObject().AddComponent<Listener>();
    Steps(60);
    EXPECT_NEAR(plank->position().y, 0.6f, 0.03f);
    EXPECT_EQ(hears->collisionEnters, 1);
    EXPECT_EQ(hears->lastCollision.collider, pieces);

    Destroy(&plank->gameObject());
    pieces->SetPieces(std::vector<glm::vec3>(points.begin(), points.begin() + 8), 8, 8);
    Steps(1);
    EXPECT_TRUE(physics.Raycast({-2, 5, 0}, {0, -1, 0}, 10));
    EXPECT_FALSE(physics.Raycast({2, 5, 0}, {0, -1, 0}, 10));

    // A stride or size below 1 makes no pieces, and no piece lies past the end.
    pieces->SetPieces(points, 0, 8);
    EXPECT_EQ(pieces->pieceCount(), 0);
    EXPECT_TRUE(pieces->Piece(0).empty());
    Steps(1);
    EXPECT_FALSE(physics.Raycast({-2, 5, 0}, {0, -1, 0}, 10));
}

}  // namespace
