// A small physics scene for the physics tests: a world with its physics, a
// frame runner that advances one 0.02 s physics step per frame, and makers of
// the usual objects.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Physics.h"

namespace physics_test {

// Counts what the physics tells an object and keeps the last partner.
class Listener : public engine::Component {
  public:
    int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionExits = 0;
    engine::Collider* lastTriggerOther = nullptr;
    engine::Collision lastCollision;
    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnters;
        lastTriggerOther = &other;
    }
    void OnTriggerExit(engine::Collider& other) override {
        ++triggerExits;
        lastTriggerOther = &other;
    }
    void OnCollisionEnter(const engine::Collision& c) override {
        ++collisionEnters;
        lastCollision = c;
    }
    void OnCollisionExit(const engine::Collision& c) override { ++collisionExits; }
};

// A cube's eight corners as a mesh (for convex mesh colliders).
inline std::shared_ptr<engine::Mesh> CubeMesh(float half) {
    auto m = std::make_shared<engine::Mesh>();
    std::vector<glm::vec3> v;
    for (int i = 0; i < 8; ++i)
        v.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    m->SetVertices(v);
    m->SetTriangles({0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                     2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7});
    return m;
}

class PhysicsFixture : public ::testing::Test {
  protected:
    engine::World world;
    engine::PhysicsWorld physics{world};
    engine::FrameRunner runner{world};

    void Steps(int n) { runner.Advance(n, 0.02); }

    engine::GameObject* Ground(float top = 0.0f) {
        engine::GameObject* g = world.CreateObject("ground");
        g->transform().SetPosition({0, top - 0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        return g;
    }

    engine::Rigidbody* Box(const char* name, glm::vec3 at, glm::vec3 size, float mass,
                           bool kinematic = false) {
        engine::GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* rb = o->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        rb->SetKinematic(kinematic);
        return rb;
    }
};

// Degrees between two rotations (precise for small angles).
inline float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    const float s = std::min(1.0f, glm::length(glm::vec3(d.x, d.y, d.z)));
    return glm::degrees(2.0f * std::asin(s));
}

}  // namespace physics_test
