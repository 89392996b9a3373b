/*
 * Paints the element as one quad, with its corners taken through the transform to the screen.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetSpriteFile(const std::string& path) {
    sprite = Texture2D::Cached(path);
}

void Image::Paint(UiPainter& painter) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    float u1 = 1.0f;
    if (type == Type::Filled) {
        const float f = std::clamp(fillAmount, 0.0f, 1.0f);
        if (f <= 0.0f) return;
        // The width and the right texture edge shrink by the same fraction, so the picture is cut,
        // not squeezed: at 0.25 a width of 200 becomes 50 and u ends at 0.25.
        r.width *= f;
        u1 = f;
    }
    painter.SetTexture(sprite.get());
    const glm::mat4 m = rt->transform().localToWorldMatrix();
    auto at = [&m](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    painter.Quad({at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
                  at(r.x + r.width, r.y)},
                 {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(u1, 1), glm::vec2(u1, 0)},
                 drawColor());
}

}  // namespace engine
