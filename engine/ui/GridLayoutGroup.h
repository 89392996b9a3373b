#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// Places the active child elements of its object in a grid of equal cells, row by row from the
// upper-left corner: cell i of a grid of C columns sits at column i mod C and row i / C, its left
// edge at padding.left + column * (cellSize.x + spacing.x) and its top edge at
// padding.top + row * (cellSize.y + spacing.y) from the upper-left corner. The columns are as many
// as fit in the width (Flexible), a fixed number (FixedColumnCount), or what a fixed number of rows
// needs (FixedRowCount; one row lays every child side by side).
class GridLayoutGroup : public Component {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    };

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Padding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // The number of columns for n children.
    int ColumnsFor(int childCount) const;
    // Places the children now; the canvas calls it in its layout pass.
    void SetLayout();
};

}  // namespace engine
