#include "engine/ui/Image.h"

#include <algorithm>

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
        r.width *= f;
        u1 = f;
    }
    painter.SetTexture(sprite.get());
    painter.Quad({rt->LocalToScreen({r.x, r.y}), rt->LocalToScreen({r.x, r.y + r.height}),
                  rt->LocalToScreen({r.x + r.width, r.y + r.height}),
                  rt->LocalToScreen({r.x + r.width, r.y})},
                 {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(u1, 1), glm::vec2(u1, 0)},
                 drawColor());
}

}  // namespace engine
