#include "game/level/LegTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawing/Creation.h"
#include "game/walker/LegContact.h"
#include "game/walker/TouchCounter.h"

namespace {
// Thinner than the body's line: the legs are thin and many on the screen.
constexpr float kLegOutline = 0.025f;
}  // namespace

engine::Template MakeLegTemplate(const LegTemplateSettings& settings) {
    return {"leg", [settings](engine::GameObject& root) {
                root.SetLayer(settings.layer);
                root.AddComponent<engine::MeshFilter>();
                auto* renderer = root.AddComponent<engine::MeshRenderer>();
                renderer->material = settings.material;
                renderer->castShadows = true;
                // The leg's mesh is its collider's too, built with hard edges; it is drawn
                // rounded.
                renderer->smoothShading = true;
                // An outline round the leg, grown along the drawn normals, which point out of
                // it however the stroke was drawn.
                renderer->outlineWidth = kLegOutline;
                auto* body = root.AddComponent<engine::Rigidbody>();
                body->SetMass(settings.mass);
                auto* joint = root.AddComponent<engine::FixedJoint>();
                root.AddComponent<LegContact>();
                root.AddComponent<TouchCounter>();
                engine::GameObject* holder =
                    root.world().CreateObject("compoundParent", &root.transform());
                holder->SetLayer(settings.layer);
                holder->AddComponent<engine::ConvexPiecesCollider>()->SetSharedMaterial(
                    settings.physicsMaterial);
                auto* creation = root.AddComponent<Creation>();
                creation->compoundParent = holder;
                creation->fixedJoint = joint;
            }};
}
