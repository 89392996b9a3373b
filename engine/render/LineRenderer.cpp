/*
 * Stores a line's points and converts them to world space on request; an index outside the list is
 * ignored on writing and gives the origin on reading.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count becomes 0 first, since the cast would turn -1 into a huge size.
    positions_.resize(static_cast<size_t>(std::max(0, count)), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return glm::vec3(0.0f);
    return positions_[static_cast<size_t>(index)];
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<glm::vec3> out;
    out.reserve(positions_.size());
    for (const auto& p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

}  // namespace engine
