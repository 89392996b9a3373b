/*
 * Turns quads and triangles into vertex lists. Both end in Push, which counts the triangles,
 * copies the vertices to the optional recordings and sends them to Batch2D when toGpu_ is set. A
 * recorded vertex carries the clip set last before it was pushed.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

void UiPainter::SetClip(const std::optional<glm::ivec4>& clip) {
    clip_ = clip;
    if (toGpu_) Batch2D::SetClip(clip);
}

void UiPainter::SetTexture(const Texture2D* texture) {
    if (toGpu_) Batch2D::SetTexture(texture);
}

void UiPainter::Push(const Vertex2D* v, size_t n) {
    triangles_ += n / 3;
    if (record_) record_->insert(record_->end(), v, v + n);
    // One clip entry per vertex keeps both recordings parallel: a quad adds six.
    if (recordClip_) recordClip_->insert(recordClip_->end(), n, clip_);
    if (toGpu_) Batch2D::AddTriangles(v, n);
}

void UiPainter::Quad(const std::array<glm::vec2, 4>& c, const std::array<glm::vec2, 4>& uv,
                     const glm::vec4& color) {
    // Both triangles share the diagonal from c[0] to c[2].
    const Vertex2D v[6] = {{c[0], uv[0], color}, {c[1], uv[1], color}, {c[2], uv[2], color},
                           {c[0], uv[0], color}, {c[2], uv[2], color}, {c[3], uv[3], color}};
    Push(v, 6);
}

void UiPainter::Triangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
                         const glm::vec4& color) {
    const Vertex2D v[3] = {{a, {0, 0}, color}, {b, {0, 0}, color}, {c, {0, 0}, color}};
    Push(v, 3);
}

}  // namespace engine
