#include "game/drawing/Creation.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace {
// A cross-section is 4 corners; a piece spans two of them.
constexpr int kPieceStride = 4;
constexpr int kPieceSize = 8;
}  // namespace

void Creation::OnCreate() {
    mesh = std::make_shared<engine::Mesh>();
    mesh->name = "leg";
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>()) filter->mesh = mesh;
}

void Creation::SetVertices(std::vector<glm::vec3> _vertices) {
    if (!mesh) OnCreate();
    mesh->SetVertices(std::move(_vertices));
}

void Creation::SetTriangles(std::vector<int> _triangles) {
    if (!mesh) OnCreate();
    mesh->SetTriangles(std::move(_triangles));
    mesh->RecalculateNormals();
}

void Creation::CopyMesh(const engine::Mesh& _from) {
    if (!mesh) OnCreate();
    mesh->SetVertices(_from.vertices());
    mesh->SetTriangles(_from.triangles());
    mesh->SetNormals(_from.normals());
}

void Creation::BuildCompoundCollider(std::vector<glm::vec3> _corners) {
    // One collider on the holder carries every piece: piece s is the hull of
    // the 8 corners of cross-sections s and s + 1 (the same in the leg's and
    // the holder's space, both unrotated and unscaled while the leg is built).
    engine::GameObject& holder = compoundParent ? *compoundParent : gameObject();
    auto* pieces = holder.GetComponent<engine::ConvexPiecesCollider>();
    if (!pieces) pieces = holder.AddComponent<engine::ConvexPiecesCollider>();
    pieces->SetPieces(std::move(_corners), kPieceStride, kPieceSize);
}
