#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A text label in the element's rectangle: the font's glyphs at fontSize canvas units, placed by
// the alignment. "\n" starts a new line; with wrap on, words that would run past the rectangle's
// width go to the next line. Text that does not fit in height runs over the rectangle.
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool wrap = true;
    std::shared_ptr<Font> font;  // nullptr: the default font

    Text() { color = glm::vec4(0.196f, 0.196f, 0.196f, 1.0f); }

    // The font drawn with (the default one when none is set); nullptr when none can be read.
    std::shared_ptr<Font> usedFont() const;

    void Paint(UiPainter& painter) const override;
    bool PaintsInsideRect() const override { return false; }
};

}  // namespace engine
