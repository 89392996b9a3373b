/*
 * Supplies the screen bounds of the object's RectTransform as a clip, or nothing without one.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"

namespace engine {

std::optional<Rect> RectMask::ScreenClip() const {
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    return rt->ScreenBounds();
}

}  // namespace engine
