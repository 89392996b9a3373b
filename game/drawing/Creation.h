#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace engine {
class GameObject;
class Mesh;
class FixedJoint;
}  // namespace engine

// Sits on every leg object: owns the leg's mesh (empty when the leg is never
// drawn) and builds its compound
// collider, one convex piece per stroke segment, as the pieces of one
// ConvexPiecesCollider on compoundParent.
class Creation : public engine::Component {
  public:
    // The leg's child that holds the collider pieces (its ConvexPiecesCollider,
    // set up by the template with the leg's physics material; added when missing).
    engine::Ref<engine::GameObject> compoundParent;
    // The leg's joint, set by the template (the walker finds it on the object).
    engine::Ref<engine::FixedJoint> fixedJoint;

    // Makes the leg's own empty mesh and gives it to the object's mesh filter.
    void OnCreate() override;

    // Replaces the mesh's vertices.
    void SetVertices(std::vector<glm::vec3> _vertices);
    // Replaces the mesh's triangle indices and recomputes its normals (and the outward ones it
    // is drawn with).
    void SetTriangles(std::vector<int> _triangles);
    // Gives the mesh the vertices, triangles and normals of another leg's mesh
    // (the second leg of one stroke).
    void CopyMesh(const engine::Mesh& _from);
    // Builds one convex collider piece per segment from the four corners of
    // each stroke point's cross-section, in the leg's space (piece s: the hull
    // of cross-sections s and s + 1). Call it while the leg is unrotated and
    // unscaled.
    void BuildCompoundCollider(std::vector<glm::vec3> _corners);

    const std::shared_ptr<engine::Mesh>& legMesh() const { return mesh; }

    // The normals a leg of these vertices (three a corner, four corners a cross-section) is
    // drawn with: away from each cross-section's middle, whichever way its triangles wind.
    // Empty when the vertices are not laid out so.
    static std::vector<glm::vec3> OutwardNormals(const std::vector<glm::vec3>& _vertices);

  private:
    std::shared_ptr<engine::Mesh> mesh;
};
