#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// A canvas polyline: a line of the given thickness through an array of 2D points. points are in
// the element's own units, measured from the lower-left corner of its rectangle. Fewer than two
// points draw nothing.
class UILineRenderer : public Graphic {
  public:
    std::vector<glm::vec2> points;
    float lineThickness = 2.0f;

    UILineRenderer() { raycastTarget = false; }

    // Replaces the points and asks for a redraw.
    void SetPoints(std::vector<glm::vec2> newPoints) {
        points = std::move(newPoints);
        SetAllDirty();
    }

    void Paint(UiPainter& painter) const override;
    bool PaintsInsideRect() const override { return false; }
};

}  // namespace engine
