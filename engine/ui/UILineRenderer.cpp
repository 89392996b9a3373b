/*
 * Turns each pair of neighbouring points into a quad, offset to both sides by half the thickness,
 * and joins it to the quad before. Corners are computed in the element's space and then taken to
 * world space, so the element's scale and rotation also apply to the thickness.
 */
#include "engine/ui/UILineRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UILineRenderer::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt || points.size() < 2) return;
    const Rect r = rt->rect();
    const glm::vec2 origin = r.min();
    const float half = lineThickness * 0.5f;
    const glm::vec4 c = drawColor();
    painter.SetTexture(nullptr);
    const glm::mat4 m = rt->transform().localToWorldMatrix();
    auto at = [&m](glm::vec2 p) { return glm::vec2(m * glm::vec4(p, 0.0f, 1.0f)); };
    glm::vec2 prevA{0.0f}, prevB{0.0f};
    bool havePrev = false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 p0 = origin + points[i], p1 = origin + points[i + 1];
        const glm::vec2 d = p1 - p0;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-6f) continue;  // a repeated point adds no segment
        // The unit normal times half the thickness: for a step of (10, 0) and thickness 4 it is
        // (0, 2).
        const glm::vec2 n = glm::vec2(-d.y, d.x) / len * half;
        const glm::vec2 a0 = at(p0 - n), b0 = at(p0 + n);
        const glm::vec2 a1 = at(p1 - n), b1 = at(p1 + n);
        // Fill the wedge between this segment and the last one (a bevel join).
        if (havePrev) {
            const glm::vec2 centre = at(p0);
            painter.Triangle(centre, prevA, a0, c);
            painter.Triangle(centre, prevB, b0, c);
        }
        painter.Quad({a0, b0, b1, a1}, {glm::vec2(0), glm::vec2(0), glm::vec2(0), glm::vec2(0)}, c);
        // Skipped points leave these alone, so the next join still meets the last segment drawn.
        prevA = a1;
        prevB = b1;
        havePrev = true;
    }
}

}  // namespace engine
