#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct Line {
    size_t begin, end;  // code point range
    float width;        // pixels
};

// Widths of code point ranges in O(1): prefix sums of advances and kerning.
struct Widths {
    std::vector<float> prefix;  // prefix[i]: pen position before code point i
    std::vector<float> kern;    // kern[i]: kerning between code points i and i + 1
    float operator()(size_t b, size_t e) const {
        if (e <= b) return 0.0f;
        return prefix[e] - prefix[b] - kern[e - 1];
    }
};

Widths MeasureAll(const Font& f, const Font::Atlas& atlas, const std::vector<std::uint32_t>& cps,
                  float px) {
    Widths w;
    const size_t n = cps.size();
    w.prefix.assign(n + 1, 0.0f);
    w.kern.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 < n && cps[i] != '\n' && cps[i + 1] != '\n')
            w.kern[i] = f.Kerning(cps[i], cps[i + 1], px);
        w.prefix[i + 1] = w.prefix[i] + Font::GlyphOf(atlas, cps[i]).advance + w.kern[i];
    }
    return w;
}

// Breaks at "\n" and, when wrapping, at the last space that keeps a line within maxWidth.
std::vector<Line> BreakLines(const Widths& width, const std::vector<std::uint32_t>& cps, bool wrap,
                             float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    const size_t n = cps.size();
    while (start <= n) {
        size_t end = start;
        while (end < n && cps[end] != '\n')
            ++end;
        // [start, end) is one paragraph.
        size_t b = start;
        while (true) {
            if (!wrap || width(b, end) <= maxWidth) {
                lines.push_back({b, end, width(b, end)});
                break;
            }
            // The last space at which the line still fits; else the first space (a word longer
            // than the line stays whole); else the rest of the paragraph.
            size_t cut = end;
            for (size_t k = b; k < end; ++k) {
                if (cps[k] != ' ') continue;
                if (width(b, k) > maxWidth) {
                    if (cut == end) cut = k;
                    break;
                }
                cut = k;
            }
            if (cut == end) {
                lines.push_back({b, end, width(b, end)});
                break;
            }
            lines.push_back({b, cut, width(b, cut)});
            b = cut + 1;
        }
        if (end >= n) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string Text::shownText() const {
    if (!upperCase) return text;
    std::string shown = text;
    // Only ASCII letters: every byte of a multi-byte UTF-8 sequence is 0x80 or above.
    for (char& ch : shown)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return shown;
}

std::shared_ptr<Font> Text::usedFont() const {
    return font ? font : Font::Default();
}

void Text::Paint(UiPainter& painter) const {
    PaintParts(painter, true);
}

void Text::PaintParts(UiPainter& painter, bool decorations) const {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const std::shared_ptr<Font> f = usedFont();
    if (!f) return;
    // Bake at the size the text has on the screen, so it stays sharp on any canvas scale.
    const glm::vec2 s = glm::vec2(rt->transform().lossyScale());
    const float unitsToPixels = std::max(std::abs(s.y), 1e-4f);
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * unitsToPixels)));
    const std::vector<std::uint32_t> cps = DecodeUtf8(shownText());
    const Font::Atlas& atlas = f->AtlasFor(px, Font::NeedsLatin1(cps));
    // The atlas may be baked at another size than asked for (tiny and huge sizes are clamped,
    // as while a panel grows in from scale 0): measure in the atlas's own pixels.
    const float toLocal = fontSize / static_cast<float>(atlas.pixelSize);

    const Rect r = rt->rect();
    const float pxf = static_cast<float>(atlas.pixelSize);
    const Widths widths = MeasureAll(*f, atlas, cps, pxf);
    const std::vector<Line> lines = BreakLines(widths, cps, wrap, r.width / toLocal);
    const glm::mat4 m = rt->transform().localToWorldMatrix();
    auto at = [&m](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const float lineHeight = f->LineHeight(pxf) * lineSpacing * toLocal;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower

    float top = r.y + r.height;
    if (row == 1) top = r.y + (r.height + blockHeight) * 0.5f;
    if (row == 2) top = r.y + blockHeight;
    const glm::vec4 c = drawColor();
    if (decorations && backdropColor.a > 0.0f && !lines.empty()) {
        float widest = 0.0f;
        for (const Line& line : lines)
            widest = std::max(widest, line.width * toLocal);
        float left = r.x;
        if (column == 1) left = r.x + (r.width - widest) * 0.5f;
        if (column == 2) left = r.x + r.width - widest;
        const glm::vec2 lo(left - backdropPadding.x, top - blockHeight - backdropPadding.y);
        const glm::vec2 hi(left + widest + backdropPadding.x, top + backdropPadding.y);
        glm::vec4 panel = backdropColor;
        panel.a *= c.a;
        painter.SetTexture(nullptr);
        painter.Quad({at(lo.x, lo.y), at(lo.x, hi.y), at(hi.x, hi.y), at(hi.x, lo.y)},
                     {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0)}, panel);
    }
    painter.SetTexture(atlas.texture.get());
    auto paintGlyphs = [&](glm::vec2 offset, const glm::vec4& color) {
        float baseline = top - f->Ascent(pxf) * toLocal;
        for (const Line& line : lines) {
            const float width = line.width * toLocal;
            float pen = r.x + offset.x;
            if (column == 1) pen += (r.width - width) * 0.5f;
            if (column == 2) pen += r.width - width;
            for (size_t i = line.begin; i < line.end; ++i) {
                const Font::Glyph& g = Font::GlyphOf(atlas, cps[i]);
                if (g.x1 > g.x0 && g.y1 > g.y0) {
                    const float x0 = pen + g.x0 * toLocal, x1 = pen + g.x1 * toLocal;
                    const float y0 = baseline + offset.y + g.y0 * toLocal;
                    const float y1 = baseline + offset.y + g.y1 * toLocal;
                    painter.Quad({at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0)},
                                 {glm::vec2(g.u0, g.v0), glm::vec2(g.u0, g.v1),
                                  glm::vec2(g.u1, g.v1), glm::vec2(g.u1, g.v0)},
                                 color);
                }
                pen += (g.advance + widths.kern[i]) * toLocal;
            }
            baseline -= lineHeight;
        }
    };
    if (decorations && outlineWidth > 0.0f && outlineColor.a > 0.0f) {
        // The glyphs pushed out in sixteen directions make a solid rim; it fades with the text.
        glm::vec4 rim = outlineColor;
        rim.a *= c.a;
        for (int k = 0; k < 16; ++k) {
            const float angle = static_cast<float>(k) * 0.39269908f;  // 2 pi / 16
            paintGlyphs(outlineWidth * glm::vec2(std::cos(angle), std::sin(angle)), rim);
        }
    }
    paintGlyphs(glm::vec2(0.0f), c);
}

}  // namespace engine
