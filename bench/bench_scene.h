// Scenes shared by the physics and leg benchmarks: a drawn-looking stroke and
// walkers built the way the game builds them.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/drawing/ObjectCreator.h"
#include "game/level/LegTemplate.h"

namespace bench_scene {

// A curl with a hook, like a quick finger stroke, in world units.
inline std::vector<glm::vec3> Stroke(int n) {
    std::vector<glm::vec3> p;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float a = 5.0f * t;
        p.emplace_back(1.0f * t + 0.2f * std::cos(a), 0.6f * std::sin(1.7f * a) - 0.4f * t, 0.0f);
    }
    return p;
}

inline ObjectCreator* Creator(engine::World& world) {
    auto* c = world.CreateObject("ObjectCreator")->AddComponent<ObjectCreator>();
    c->creationTemplate = MakeLegTemplate();
    return c;
}

inline void Ground(engine::World& world) {
    engine::GameObject* g = world.CreateObject("ground");
    g->transform().SetPosition({0, -1, 0});
    g->AddComponent<engine::BoxCollider>()->SetSize({4000, 2, 40});
}

// Walkers stay in their lane: no sideways motion, no roll or yaw.
constexpr unsigned kPlanar =
    engine::FreezePositionZ | engine::FreezeRotationX | engine::FreezeRotationY;

inline engine::Rigidbody* Mount(engine::World& world, engine::GameObject* body, float z) {
    engine::GameObject* m = world.CreateObject("mount", &body->transform());
    m->transform().SetLocalPosition({0, 0, z});
    auto* c = m->AddComponent<engine::CapsuleCollider>();
    c->SetRadius(0.15f);
    c->SetHeight(0.3f);
    c->SetDirection(2);
    auto* rb = m->AddComponent<engine::Rigidbody>();
    rb->SetMass(0.2f);
    rb->SetKinematic(true);
    rb->SetConstraints(kPlanar);
    return rb;
}

inline void MountLeg(engine::GameObject* leg, engine::Rigidbody* mount, float z, bool turned) {
    leg->transform().SetParent(&mount->transform(), true);
    leg->transform().SetLocalPosition({0, 0, z});
    leg->transform().SetLocalScale({2, 2, 1});
    if (turned) leg->transform().Rotate({0, 0, 180});
    leg->GetComponent<engine::FixedJoint>()->SetConnectedBody(mount);
}

struct Walker {
    engine::Rigidbody* body;
    engine::Rigidbody* right;
    engine::Rigidbody* left;
};

// A walker: a 5 kg box body; the right mount on a motor hinge; the left mount
// either welded to the right one (secondMotor false) or on a hinge with a
// motor of its own; a leg of `pieces` pieces on each mount.
inline Walker MakeWalker(engine::World& world, ObjectCreator& creator, glm::vec3 at, int pieces,
                         bool secondMotor) {
    engine::GameObject* body = world.CreateObject("walker");
    body->transform().SetPosition(at);
    body->AddComponent<engine::BoxCollider>()->SetSize({1.6f, 0.6f, 1.0f});
    auto* bodyRb = body->AddComponent<engine::Rigidbody>();
    bodyRb->SetMass(5);
    bodyRb->SetKinematic(true);
    bodyRb->SetConstraints(kPlanar);
    body->AddComponent<engine::ConstantForce>()->force = {0, -50, 0};
    Walker w{bodyRb, Mount(world, body, -0.6f), Mount(world, body, 0.6f)};
    auto hinge = [&](engine::Rigidbody* mount) {
        auto* h = mount->gameObject().AddComponent<engine::HingeJoint>();
        h->SetAxis({0, 0, 1});
        h->SetConnectedBody(bodyRb);
        h->SetUseMotor(true);
        h->SetMotor({-100, 100, false});
    };
    hinge(w.right);
    if (secondMotor)
        hinge(w.left);
    else
        w.left->gameObject().AddComponent<engine::FixedJoint>()->SetConnectedBody(w.right);
    const std::vector<glm::vec3> stroke = Stroke(pieces + 1);
    MountLeg(creator.Build(stroke, ObjectCreatorSettings{}), w.right, -0.2f, false);
    MountLeg(creator.Build(stroke, ObjectCreatorSettings{}), w.left, 0.2f, true);
    return w;
}

inline void Start(const Walker& w) {
    w.right->SetKinematic(false);
    w.left->SetKinematic(false);
    w.body->SetKinematic(false);
}

}  // namespace bench_scene
