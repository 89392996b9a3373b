#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class Mesh;
class PhysicsWorld;
class Rigidbody;

// A shape on a scene object. It belongs to the nearest Rigidbody on its object
// or up its parents (several colliders of one body form one compound shape);
// without one it is static. It follows its object's world placement and world
// scale. The public fields may be changed at any time; the physics notices at
// its next step.
//
// A trigger does not collide: things pass through it, and the components of
// both objects hear OnTriggerEnter / OnTriggerExit once per entry and exit.
// Solid colliders send OnCollisionEnter / OnCollisionExit to both objects once
// per contact that begins or ends (also to the object of the body the collider
// belongs to, when that is another object).
class Collider : public Component {
  public:
    bool isTrigger = false;
    // nullptr: the default material.
    std::shared_ptr<PhysicsMaterial> sharedMaterial;

    // The body this collider belongs to, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    void* record_ = nullptr;
};

// A box of `size` centred on `center` (object-local).
class BoxCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};

class SphereCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

// A capsule along a local axis (direction 0 = x, 1 = y, 2 = z); height counts
// the two half-spheres.
class CapsuleCollider : public Collider {
  public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

// A shape from a mesh's vertices. Convex: the convex hull of the vertices (any
// body). Not convex: the triangles themselves, for static colliders only; on a
// body it falls back to the convex hull. Changing the mesh's data is noticed.
class MeshCollider : public Collider {
  public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;
};

}  // namespace engine
