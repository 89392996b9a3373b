/*
 * Copies the arrays from the object's mesh filter and spawns a labelled pin for each vertex; since
 * Visualize adds pins without removing earlier ones, DeVisualize belongs between two calls.
 */
#include "game/drawing/CreationDebugVisualizer.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"

void CreationDebugVisualizer::Visualize() {
    auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) return;
    debugVertices = filter->mesh->vertices();
    debugTris = filter->mesh->triangles();
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < debugVertices.size(); ++i) {
        // The vertex's own coordinates, taken as a world position.
        engine::GameObject* pin = world().Instantiate(visualizePinTemplate, debugVertices[i], none);
        // Vertex 7 gets the name "7 (2)".
        pin->SetName(fmt::format("{} ({})", i, i / 3));
        pin->transform().SetParent(&transform(), true);
    }
}

void CreationDebugVisualizer::DeVisualize() {
    debugTris.clear();
    debugVertices.clear();
    // The loop runs over a copy of the child list, so destroying children cannot disturb it.
    const std::vector<engine::Transform*> children = transform().children();
    for (engine::Transform* child : children)
        engine::Destroy(&child->gameObject());
}
