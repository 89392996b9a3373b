#pragma once

#include <memory>

#include "engine/core/Template.h"

namespace engine {
class Material;
struct PhysicsMaterial;
}  // namespace engine

// What a level sets on its legs.
struct LegTemplateSettings {
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::PhysicsMaterial> physicsMaterial;
    float mass = 0.5f;
    // The collision layer of the leg and its pieces.
    int layer = 0;
};

// The leg: MeshFilter, MeshRenderer, Creation (with its child "compoundParent",
// which carries the ConvexPiecesCollider that Creation fills with the pieces),
// a dynamic Rigidbody, a FixedJoint (not connected) and LegContact.
engine::Template MakeLegTemplate(const LegTemplateSettings& settings = {});
