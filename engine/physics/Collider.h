#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class Mesh;
class PhysicsWorld;
class Rigidbody;

// A shape on a scene object. It belongs to the nearest Rigidbody on its object
// or up its parents (several colliders of one body form one compound shape);
// without one it is static. It follows its object's world placement and world
// scale. Its properties change through setters, which tell the physics: the
// change goes into the simulation at the next step, and nothing is looked at
// again while nothing changes.
//
// A trigger does not collide: things pass through it, and the components of
// both objects hear OnTriggerEnter / OnTriggerExit once per entry and exit.
// Solid colliders send OnCollisionEnter / OnCollisionExit to both objects once
// per contact that begins or ends (also to the object of the body the collider
// belongs to, when that is another object).
class Collider : public Component {
  public:
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // nullptr: the default material. It is read where two colliders touch, so
    // a change acts on the next contact.
    const std::shared_ptr<PhysicsMaterial>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material) {
        sharedMaterial_ = std::move(material);
    }

    // The body this collider belongs to, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // What the shape is made from changed.
    void ShapeChanged();
    // Sets a shape property and tells the physics when it really changed.
    template <typename T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        ShapeChanged();
    }

  private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    std::shared_ptr<PhysicsMaterial> sharedMaterial_;
    PhysicsWorld* physics_ = nullptr;
    void* record_ = nullptr;
};

// A box of `size` centred on `center` (object-local).
class BoxCollider : public Collider {
  public:
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& c) { Change(center_, c); }
    glm::vec3 size() const { return size_; }
    void SetSize(const glm::vec3& s) { Change(size_, s); }

  private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
  public:
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& c) { Change(center_, c); }
    float radius() const { return radius_; }
    void SetRadius(float r) { Change(radius_, r); }

  private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

// A capsule along a local axis (direction 0 = x, 1 = y, 2 = z); height counts
// the two half-spheres.
class CapsuleCollider : public Collider {
  public:
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& c) { Change(center_, c); }
    float radius() const { return radius_; }
    void SetRadius(float r) { Change(radius_, r); }
    float height() const { return height_; }
    void SetHeight(float h) { Change(height_, h); }
    int direction() const { return direction_; }
    void SetDirection(int axis) { Change(direction_, axis); }

  private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A shape from a mesh's vertices. Convex: the convex hull of the vertices (any
// body). Not convex: the triangles themselves, for static colliders only; on a
// body it falls back to the convex hull. Changing the mesh's data is noticed at
// the next step.
class MeshCollider : public Collider {
  public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex) { Change(convex_, convex); }

  private:
    std::shared_ptr<Mesh> sharedMesh_;
    bool convex_ = false;
};

// Many small convex pieces cut from one array of points, as one collider: piece
// i is the convex hull of the `pieceSize` points that start at point
// i * pieceStride (object-local). One collider, one set of contacts and no
// object per piece, for long shapes such as a tube along a stroke. Any body;
// without one it is static. The physics notices SetPieces at its next step.
class ConvexPiecesCollider : public Collider {
  public:
    // Keeps a copy of the points. A stride or size below 1 makes no pieces.
    void SetPieces(std::vector<glm::vec3> points, int pieceStride, int pieceSize);

    const std::vector<glm::vec3>& points() const { return points_; }
    int pieceStride() const { return stride_; }
    int pieceSize() const { return size_; }
    int pieceCount() const;
    // The points of piece i (0 to pieceCount() - 1); empty past the end.
    std::span<const glm::vec3> Piece(int i) const;
    // Changes with every SetPieces.
    unsigned long version() const { return version_; }

  private:
    std::vector<glm::vec3> points_;
    int stride_ = 1;
    int size_ = 1;
    unsigned long version_ = 0;
};

}  // namespace engine
