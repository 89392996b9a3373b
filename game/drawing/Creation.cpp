#include "game/drawing/Creation.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {
// The four long faces of one segment, on the first copy of each corner of its
// two cross-sections (vertices 0-11 and 12-23).
constexpr int kPieceTriangles[] = {0, 9,  21, 21, 12, 0, 0, 12, 15, 15, 3, 0,
                                   3, 15, 18, 18, 6,  3, 6, 18, 21, 21, 9, 6};
}  // namespace

void Creation::OnCreate() {
    mesh = std::make_shared<engine::Mesh>();
    mesh->name = "leg";
    if (auto* filter = gameObject().GetComponent<engine::MeshFilter>()) filter->mesh = mesh;
    tempVertices.clear();
    tempTriangles.clear();
}

void Creation::SetVertices(const std::vector<glm::vec3>& _vertices) {
    if (!mesh) OnCreate();
    mesh->SetVertices(_vertices);
}

void Creation::SetTriangles(const std::vector<int>& _triangles) {
    if (!mesh) OnCreate();
    mesh->SetTriangles(_triangles);
    mesh->RecalculateNormals();
}

void Creation::BuildCompoundCollider() {
    if (!mesh) return;
    const std::vector<glm::vec3>& v = mesh->vertices();
    engine::Transform* holder =
        compoundParent ? &compoundParent->transform() : &gameObject().transform();
    const glm::vec3 at = transform().position();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    // Every piece starts at the same world placement, so its placement under
    // the holder is worked out once.
    const glm::vec3 localAt = holder->InverseTransformPoint(at);
    const glm::quat localTurn = glm::inverse(holder->rotation());
    const glm::vec3 hs = holder->lossyScale();
    const glm::vec3 localScale(hs.x != 0 ? 1.0f / hs.x : 1.0f, hs.y != 0 ? 1.0f / hs.y : 1.0f,
                               hs.z != 0 ? 1.0f / hs.z : 1.0f);
    for (size_t start = 0; start + 12 < v.size() && start + 24 <= v.size(); start += 12) {
        auto piece = std::make_shared<engine::Mesh>();
        tempVertices.clear();
        tempTriangles.clear();
        tempVertices.assign(v.begin() + static_cast<long>(start),
                            v.begin() + static_cast<long>(start + 24));
        tempTriangles.assign(std::begin(kPieceTriangles), std::end(kPieceTriangles));
        piece->SetVertices(tempVertices);
        piece->SetTriangles(tempTriangles);
        engine::GameObject* part = world().Instantiate(compoundPart, at, none);
        auto* collider = part->GetComponent<engine::MeshCollider>();
        if (!collider) collider = part->AddComponent<engine::MeshCollider>();
        collider->sharedMesh = std::move(piece);
        collider->convex = true;
        // Under the holder, keeping its world position, rotation and scale.
        part->transform().SetParent(holder, false);
        part->transform().SetLocalPosition(localAt);
        part->transform().SetLocalRotation(localTurn);
        part->transform().SetLocalScale(localScale);
    }
}
