// Collision layers: which pairs of layers meet, changes of the matrix and of an
// object's layer while the simulation runs, and triggers on layers.
#include <gtest/gtest.h>

#include "tests/engine/physics_fixture.h"

using namespace engine;
using physics_test::Listener;
using physics_test::PhysicsFixture;

namespace {

class PhysicsLayerTest : public PhysicsFixture {
  protected:
    // A box dropped onto another box that rests on the ground (layer 5).
    struct Stack {
        Rigidbody* top;
        Rigidbody* bottom;
        Listener* topHears;
    };
    Stack MakeStack(int topLayer, int bottomLayer) {
        Ground()->SetLayer(5);
        Stack s{Box("top", {0, 1.6f, 0}, {1, 1, 1}, 1), Box("bottom", {0, 0.5f, 0}, {1, 1, 1}, 1),
                nullptr};
        s.top->gameObject().SetLayer(topLayer);
        s.bottom->gameObject().SetLayer(bottomLayer);
        s.topHears = s.top->gameObject().AddComponent<Listener>();
        return s;
    }
};

TEST_F(PhysicsLayerTest, OnlyLayersThatCollideMeet) {
    struct Case {
        int top, bottom;
        int ignoreA, ignoreB;  // the pair switched off (-1: none)
        bool stacks;
    };
    const Case cases[] = {
        {0, 0, -1, -1, true},  // everything collides by default
        {3, 3, 3, 3, false},   // a layer that does not meet itself
        {3, 4, 4, 3, false},   // a pair, named either way round
        {3, 4, 3, 3, true},    // another pair switched off changes nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " on " << c.bottom);
        World w;
        PhysicsWorld p(w);
        FrameRunner r(w);
        if (c.ignoreA >= 0) p.SetLayersCollide(c.ignoreA, c.ignoreB, false);
        EXPECT_EQ(p.LayersCollide(c.top, c.bottom), c.stacks);
        EXPECT_EQ(p.LayersCollide(c.bottom, c.top), c.stacks);
        auto box = [&](const char* name, float y, int layer) {
            GameObject* o = w.CreateObject(name);
            o->transform().SetPosition({0, y, 0});
            o->SetLayer(layer);
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
            return o;
        };
        GameObject* ground = w.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->SetLayer(5);
        ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        GameObject* top = box("top", 1.6f, c.top);
        box("bottom", 0.5f, c.bottom);
        r.Advance(100, 0.02);
        // Stacked: the top box rests on the bottom one; otherwise it went
        // through it and shares the ground with it.
        EXPECT_NEAR(top->transform().position().y, c.stacks ? 1.5f : 0.5f, 0.05f);
    }
}

TEST_F(PhysicsLayerTest, ChangesWhileRunningAreTakenAtTheNextStep) {
    Stack s = MakeStack(1, 2);
    Steps(60);
    EXPECT_NEAR(s.top->position().y, 1.5f, 0.05f);
    EXPECT_EQ(s.topHears->collisionEnters, 1);
    // The matrix changes: the resting pair parts at once.
    physics.SetLayersCollide(1, 2, false);
    Steps(60);
    EXPECT_NEAR(s.top->position().y, 0.5f, 0.05f);
    EXPECT_EQ(s.topHears->collisionExits, 1);
    // The top box landed on the ground, inside the bottom one. When the bottom
    // box moves to a layer the top one meets, they touch again.
    const int enters = s.topHears->collisionEnters;
    s.bottom->gameObject().SetLayer(3);
    Steps(1);
    EXPECT_EQ(s.topHears->collisionEnters, enters + 1);
    EXPECT_EQ(s.topHears->lastCollision.gameObject, &s.bottom->gameObject());
}

TEST_F(PhysicsLayerTest, TriggerHearsOnlyLayersItMeets) {
    physics.SetLayersCollide(1, 7, false);
    GameObject* zone = world.CreateObject("zone");
    zone->SetLayer(7);
    zone->transform().SetPosition({0, 2, 0});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* zoneHears = zone->AddComponent<Listener>();
    Ground();
    Rigidbody* unseen = Box("unseen", {-2, 4, 0}, {0.2f, 0.2f, 0.2f}, 1);
    unseen->gameObject().SetLayer(1);
    Steps(10);
    Rigidbody* seen = Box("seen", {0, 4, 0}, {0.2f, 0.2f, 0.2f}, 1);
    unseen->transform().SetPosition({0, 4, 0.5f});
    Steps(100);
    EXPECT_EQ(zoneHears->triggerEnters, 1);
    EXPECT_EQ(zoneHears->lastTriggerOther, seen->gameObject().GetComponent<Collider>());
}

TEST_F(PhysicsLayerTest, LayersOutOfRangeAreRefused) {
    physics.SetLayersCollide(32, 0, false);
    physics.SetLayersCollide(-1, 0, false);
    EXPECT_TRUE(physics.LayersCollide(0, 0));
    EXPECT_FALSE(physics.LayersCollide(32, 0));
    for (int l = 0; l < PhysicsWorld::kLayerCount; ++l)
        EXPECT_TRUE(physics.LayersCollide(0, l));
}

}  // namespace
