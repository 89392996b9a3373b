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
    mesh->SetShadingNormals(OutwardNormals(mesh->vertices()));
}

void Creation::CopyMesh(const engine::Mesh& _from) {
    if (!mesh) OnCreate();
    mesh->SetVertices(_from.vertices());
    mesh->SetTriangles(_from.triangles());
    mesh->SetNormals(_from.normals());
    mesh->SetShadingNormals(_from.shadingNormals());
}

std::vector<glm::vec3> Creation::OutwardNormals(const std::vector<glm::vec3>& _vertices) {
    // Three vertices a corner, four corners a cross-section. The leg's triangles wind whichever
    // way the stroke turned (a stroke drawn the other way round mirrors them), so normals from
    // the triangles may point into the leg: each corner's drawn normal points away from its
    // cross-section's middle instead, along the square's diagonal, as a rounded leg's would.
    constexpr std::size_t kSection = 3 * kPieceStride;
    std::vector<glm::vec3> out;
    if (_vertices.empty() || _vertices.size() % kSection != 0) return out;
    out.resize(_vertices.size());
    for (std::size_t s = 0; s < _vertices.size(); s += kSection) {
        glm::vec3 middle(0.0f);
        for (std::size_t c = 0; c < kSection; c += 3)
            middle += _vertices[s + c];
        middle /= static_cast<float>(kPieceStride);
        for (std::size_t i = s; i < s + kSection; ++i) {
            const glm::vec3 d = _vertices[i] - middle;
            const float len = glm::length(d);
            out[i] = len > 1e-6f ? d / len : glm::vec3(0.0f, 0.0f, -1.0f);
        }
    }
    return out;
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
