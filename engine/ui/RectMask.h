#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Clips the elements under its object to its rectangle: nothing of them is drawn outside it, and
// the pointer does not reach them outside it. The clip is the smallest screen rectangle around the
// element.
class RectMask : public Component {
  public:
    // The clip in screen pixels (nothing when the object has no rectangle).
    std::optional<Rect> ScreenClip() const;
};

}  // namespace engine
