/*
 * Works out a column count from the constraint and the number of active children, then writes each
 * child's anchors, size and position through its RectTransform.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::ColumnsFor(int n) const {
    // At least 1, so the clamp below has valid bounds.
    n = std::max(n, 1);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            const int rows = std::max(1, constraintCount);
            // Rounds up: 7 children in 3 rows need 3 columns.
            return (n + rows - 1) / rows;
        }
        case Constraint::Flexible:
        default: {
            const RectTransform* rt = gameObject().GetComponent<RectTransform>();
            const float width = rt ? rt->rect().width - padding.left - padding.right : 0.0f;
            const float pitch = cellSize.x + spacing.x;
            if (pitch <= 0.0f) return n;
            // The last cell has no spacing after it, so one spacing is added to the width: with
            // width 320, cells of 100 and spacing 10, 330 / 110 gives 3. The small term keeps
            // rounding error from turning an exact fit into 2.
            const int fit = static_cast<int>(std::floor((width + spacing.x) / pitch + 1e-4f));
            return std::clamp(fit, 1, n);
        }
    }
}

void GridLayoutGroup::SetLayout() {
    std::vector<RectTransform*> cells;
    for (Transform* child : transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        if (auto* rt = child->gameObject().GetComponent<RectTransform>()) cells.push_back(rt);
    }
    if (cells.empty()) return;
    const int columns = ColumnsFor(static_cast<int>(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i) {
        RectTransform* c = cells[i];
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const float left = padding.left + col * (cellSize.x + spacing.x);
        const float top = padding.top + row * (cellSize.y + spacing.y);
        // Offsets run from the parent's upper-left corner with y upwards, hence the minus.
        const glm::vec2 position(left + c->pivot.x * cellSize.x,
                                 -(top + (1.0f - c->pivot.y) * cellSize.y));
        // A child already in place is not written again.
        if (c->anchorMin != glm::vec2(0, 1) || c->anchorMax != glm::vec2(0, 1) ||
            c->sizeDelta != cellSize || c->anchoredPosition() != position)
            c->Set({0, 1}, {0, 1}, c->pivot, position, cellSize);
    }
}

}  // namespace engine
