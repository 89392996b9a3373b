#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

// A development tool on a leg object: marks every vertex of the leg's mesh with
// a pin named "i (g)" (g = i / 3, the vertex's group of three) and removes the
// pins again.
class CreationDebugVisualizer : public engine::Component {
  public:
    engine::Template visualizePinTemplate;
    std::vector<int> debugTris;
    std::vector<glm::vec3> debugVertices;

    // One pin per vertex, at the vertex's coordinates taken as a world position,
    // under this object.
    void Visualize();
    // Forgets the mesh data and destroys every child of this object (the pins
    // and anything else under it, the collider holder too).
    void DeVisualize();
};
