#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"

namespace engine {

// Holds the mesh an object shows.
class MeshFilter : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
};

// Draws the object's mesh filter with a material while the component is
// enabled (SetEnabled) and the object is active.
class MeshRenderer : public Component {
  public:
    std::shared_ptr<Material> material;
    bool castShadows = false;
    // This object's own see-through factor (1 solid, 0 gone) on top of the material's alpha, so
    // one object of many that share a material can fade. A faded object still casts its shadow.
    float opacity = 1.0f;
    // A scale of the drawn mesh alone, about the object's origin: a body squashes on landing
    // while its collider keeps its size.
    glm::vec3 drawScale{1.0f};
    // A dark line around the silhouette, this many world units wide (0: none), drawn as the
    // mesh grown along its normals (the smooth ones when smoothShading) behind the mesh itself.
    // Solid meshes only. On a material too dark for a dark line to show (luminance under 0.2)
    // the line is drawn as a pale sheen of the material's colour instead.
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.13f, 0.11f, 0.16f, 1.0f};
    // While drawn see-through by its opacity, a box-shaped mesh keeps the edges of its bounds
    // box this many pixels wide nearly solid and lets its faces go clearer than the opacity
    // alone would, so a piece faded out of the way right before the camera reads as its
    // outline rather than a pale pane over the view (0: faded evenly).
    float fadedEdgePixels = 0.0f;
    // Shades the mesh as if the vertices that share a position shared one normal, so a mesh
    // built with hard edges (whose faces must stay apart for other reasons) looks rounded.
    bool smoothShading = false;
};

}  // namespace engine
