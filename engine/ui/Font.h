#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// A TrueType font for canvas text. Glyphs are baked into a coverage atlas per pixel size when a
// text of that size is first drawn (Latin letters, digits, punctuation and Latin-1).
class Font {
  public:
    struct Glyph {
        // The quad from the pen position on the baseline, in pixels, y up.
        float x0, y0, x1, y1;
        // Its place in the atlas.
        float u0, v0, u1, v1;
        float advance;
    };
    struct Atlas {
        int pixelSize = 0;
        // Whether Latin-1 (from the no-break space on) is baked besides printable ASCII.
        bool latin1 = false;
        std::shared_ptr<Texture2D> texture;
        std::vector<Glyph> glyphs;  // one per code point of the baked ranges
    };

    // Reads a font file; nullptr with the reason in *error when it is missing or not a font.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error);

    // Where the default font is read from: $INKSTRIDE_FONT, else DejaVu Sans from the system.
    static std::string DefaultPath();
    static void SetDefaultPath(std::string path);
    // The default font, read on first use; nullptr (with one clear error line in the log) when it
    // cannot be read.
    static std::shared_ptr<Font> Default();

    // Metrics at a pixel size.
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;
    float Advance(std::uint32_t codepoint, float pixelSize) const;
    float Kerning(std::uint32_t a, std::uint32_t b, float pixelSize) const;

    // The atlas for a whole pixel size (baked on first use; a few sizes are kept). Its texture
    // lets go of its pixels once it is on the GPU: read coverage through CoverageFor. Without
    // `latin1` it may hold printable ASCII alone (about half the texture), which is all most
    // texts draw; an atlas with Latin-1 serves both.
    const Atlas& AtlasFor(int pixelSize, bool latin1 = true);
    // The coverage of an atlas of that size and glyph set (the atlas's own `latin1`), baked
    // afresh (rows bottom to top, one byte a pixel, the atlas texture's width and height): for
    // tools that look at the letters.
    std::vector<std::uint8_t> CoverageFor(int pixelSize, bool latin1 = true) const;
    // Whether a text has code points that only an atlas with Latin-1 draws.
    static bool NeedsLatin1(const std::vector<std::uint32_t>& codepoints);
    // The glyph of a code point in an atlas; code points outside the baked ranges map to '?'.
    static const Glyph& GlyphOf(const Atlas& atlas, std::uint32_t codepoint);

    ~Font();

  private:
    Font() = default;
    // Packs every glyph of the baked ranges at a pixel size into an atlas just big enough.
    std::vector<std::uint8_t> Bake(int pixelSize, bool latin1, int& width, int& height,
                                   std::vector<Glyph>& glyphs) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::list<Atlas> atlases_;  // most recently used first
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<std::uint32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
