/*
 * Makes two recipes for physics objects: a leg, and a collider piece meant to sit under it. The
 * leg recipe carries the piece recipe inside it and hands it to the leg's Creation component,
 * together with a holder object and the leg's fixed joint. Neither recipe sets a mesh, so the
 * shape has to be supplied after an object is built.
 */
#include "game/scenes/LegTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawing/Creation.h"
#include "game/walker/LegContact.h"

engine::Template MakeLegPieceTemplate(std::shared_ptr<engine::PhysicsMaterial> physicsMaterial,
                                      int layer) {
    return {"leg piece", [physicsMaterial, layer](engine::GameObject& root) {
                root.SetLayer(layer);
                auto* collider = root.AddComponent<engine::MeshCollider>();
                collider->convex = true;
                collider->sharedMaterial = physicsMaterial;
            }};
}

engine::Template MakeLegTemplate(const LegTemplateSettings& settings) {
    engine::Template piece = MakeLegPieceTemplate(settings.physicsMaterial, settings.layer);
    // The settings and the piece recipe are captured by value, so the template can still be run
    // after the caller's settings are gone.
    return {"leg", [settings, piece](engine::GameObject& root) {
                root.SetLayer(settings.layer);
                root.AddComponent<engine::MeshFilter>();
                auto* renderer = root.AddComponent<engine::MeshRenderer>();
                renderer->material = settings.material;
                auto* body = root.AddComponent<engine::Rigidbody>();
                body->SetMass(settings.mass);
                auto* joint = root.AddComponent<engine::FixedJoint>();
                root.AddComponent<LegContact>();
                // The holder is created after the root got its layer, so it needs the layer set on
                // it as well.
                engine::GameObject* holder =
                    root.world().CreateObject("compoundParent", &root.transform());
                holder->SetLayer(settings.layer);
                auto* creation = root.AddComponent<Creation>();
                creation->compoundPart = piece;
                creation->compoundParent = holder;
                creation->fixedJoint = joint;
            }};
}
