#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace engine {

// What a font file must get right before the rasteriser (stb_truetype, which trusts every offset
// it reads) may look at it: the table directory, the tables it reads (head, hhea, hmtx, maxp,
// cmap, loca, glyf and kern) inside the file and consistent with each other, the character map's
// subtable and search fields, and the outlines of the glyphs the game draws. Only TrueType
// outlines are accepted.
struct TrueTypeLayout {
    std::uint32_t fontOffset = 0;  // where the font starts (not 0 inside a collection)
    int numGlyphs = 0;
    int lineUnits = 0;  // ascent minus descent, in font units
    bool kernUsable = false;  // the kern table, when there is one, holds what its header says
};

// Checks the tables; false with the reason in `why` when the font cannot be used.
bool CheckTrueTypeTables(std::span<const std::uint8_t> data, TrueTypeLayout& layout,
                         std::string& why);

// Checks the outline of every glyph that `glyphOf` gives for the code points in
// [first, first + count): inside the font, within its glyph data, components nested at most a
// few levels and never in a circle. Call after CheckTrueTypeTables succeeded.
bool CheckTrueTypeGlyphs(std::span<const std::uint8_t> data, const TrueTypeLayout& layout,
                         const std::function<int(std::uint32_t)>& glyphOf, std::uint32_t first,
                         std::uint32_t count, std::string& why);

}  // namespace engine
