#pragma once

#include <glm/glm.hpp>

// Which stroke point becomes the leg's local origin.
enum class MeshPivotPoint {
    Start = 0,   // the first point
    Center = 1,  // the point at index n / 2
    End = 2,     // the last point
};

// How a walker's legs are built from a stroke.
struct ObjectCreatorSettings {
    // Half the side of the leg's square cross-section, in leg-local units.
    float width = 0.1f;
    // Scale applied to the stroke's x/y extent.
    float lenghtFactor = 0.5f;
    // World x/y at which a new leg object is created (z is always 0).
    glm::vec2 origin{0.0f, 0.0f};
    // Hand the new leg back deactivated.
    bool retrieveDisabled = false;
    MeshPivotPoint meshPivot = MeshPivotPoint::Start;
};
