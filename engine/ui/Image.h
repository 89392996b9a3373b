#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture2D;

// A picture filling the element's rectangle: a plain colour, or a texture tinted by the colour.
// A Filled image shows only fillAmount of itself, cut horizontally from the left.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };

    std::shared_ptr<Texture2D> sprite;  // nullptr: plain colour
    Type type = Type::Simple;
    float fillAmount = 1.0f;

    // Shows the picture in a PNG or JPEG file (read once and shared).
    void SetSpriteFile(const std::string& path);

    void Paint(UiPainter& painter) const override;
};

}  // namespace engine
