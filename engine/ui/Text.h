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
// width go to the next line. Text that does not fit in height runs over the rectangle. An outline
// (outlineColor with alpha above 0 and outlineWidth above 0, in canvas units) is drawn around
// every glyph first, so the label reads over any picture behind it. A backdrop (backdropColor with
// alpha above 0) is a panel under the lines of text, backdropPadding canvas units around them; it
// shows, fades and grows with the text. With upperCase on, the letters a to z are drawn as
// capitals; `text` itself keeps its case (a caption a screen compares stays as it was set).
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool wrap = true;
    bool upperCase = false;
    std::shared_ptr<Font> font;  // nullptr: the default font
    glm::vec4 outlineColor{0.0f};
    float outlineWidth = 0.0f;
    glm::vec4 backdropColor{0.0f};
    glm::vec2 backdropPadding{24.0f, 12.0f};

    Text() { color = glm::vec4(0.196f, 0.196f, 0.196f, 1.0f); }

    // The text as it is drawn: `text`, in capitals when upperCase is on.
    std::string shownText() const;

    // The font drawn with (the default one when none is set); nullptr when none can be read.
    std::shared_ptr<Font> usedFont() const;

    void Paint(UiPainter& painter) const override;
    // The letters alone, without outline or backdrop (checks of what the screen shows use it to
    // tell the glyphs from what is behind them).
    void PaintGlyphs(UiPainter& painter) const { PaintParts(painter, false); }
    bool PaintsInsideRect() const override { return false; }

  private:
    void PaintParts(UiPainter& painter, bool decorations) const;
};

}  // namespace engine
