// Course pieces and coins for tests: a level file's pieces parsed and built as a
// level builds them, the ground, a body of a walker's size, and the walker
// fixture's level under the physics.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/ContentLoader.h"
#include "game/level/CourseBuilder.h"
#include "tests/game/walker_fixture.h"

namespace course_fixture {

// A level file of one walker whose "coursePieces" list is `pieces` (JSON).
inline std::string LevelJson(const std::string& pieces) {
    return R"({
  "name": "Test",
  "mapSettings": {"mapPlayerCount": 1, "mapStart": 0, "mapEnd": 100, "mapBottomOverride": -10},
  "playerSpawn": [0, 3, 0], "player2SpawnPos": [0, 3, 4], "player3SpawnPos": [0, 3, 8],
  "camera": {"position": [0, 4, -14], "rotation": [10, 0, 0], "fieldOfView": 50},
  "ground": [{"name": "track", "position": [0, -1, 4], "rotation": [0, 0, 0], "size": [100, 2, 16],
              "material": {"name": "grass", "color": [0.4, 0.7, 0.3, 1]},
              "physicsMaterial": {"friction": 0.8, "bounciness": 0}}],
  "coinBurst": {"spawnCount": 20, "spawnRadius": 1.5},
  "coursePieces": )" +
           pieces + "}";
}

// Builds the pieces under a "Course" object, as a level does.
inline void BuildPieces(engine::World& world, const std::string& pieces) {
    const LevelContent level = ParseLevel(LevelJson(pieces), "test.json");
    engine::World::BuildScope scope(world);
    BuildCoursePieces(world, world.CreateObject("Course")->transform(), level);
}

// Flat ground whose top is at y = 0.
inline void Ground(engine::World& world, float length = 100.0f) {
    engine::GameObject* g = world.CreateObject("ground");
    g->transform().SetPosition({0, -1, 4});
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->SetSize({length, 2, 16});
    box->SetSharedMaterial(std::make_shared<engine::PhysicsMaterial>());
    box->sharedMaterial()->friction = 0.8f;
}

// A dynamic box of the walker body's size, mass and locks (upright, in its lane).
inline engine::Rigidbody* WalkerSizedBox(engine::World& world, glm::vec3 at,
                                         const std::string& tag = "Untagged") {
    engine::GameObject* o = world.CreateObject("box");
    o->SetTag(tag);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({1.2f, 0.8f, 0.8f});
    box->SetSharedMaterial(std::make_shared<engine::PhysicsMaterial>());
    box->sharedMaterial()->friction = 0.8f;
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetMass(3.0f);
    rb->SetConstraints(engine::FreezePositionZ | engine::FreezeRotation);
    return rb;
}

}  // namespace course_fixture

// The walker fixture's level under the physics.
class CourseLevelTest : public WalkerFixture {
  protected:
    void TearDown() override {
        world.RemoveSystem(&physics);
        WalkerFixture::TearDown();
    }
    // Lets a walker go with stubs for legs, so that it drops and stands where it lands.
    static void LetGo(DWalker* w) {
        w->RequestParts({{0, 0, 0}, {0.05f, 0, 0}});
        w->StartEngine();
        w->Release();
    }

    engine::PhysicsWorld physics{world};
};
