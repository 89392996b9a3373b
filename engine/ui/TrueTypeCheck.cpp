/*
 * Reads a font file's big-endian bytes and refuses it, with a reason, when an offset, length or
 * count does not fit. The first pass walks the table directory, checks the tables against each
 * other and fills in the layout only once the required tables have passed. The second pass relies
 * on that layout and on the same data: it finds the glyph tables again and follows the glyph of
 * each code point through its components. Check and Shape call each other for this, sharing a
 * record of finished glyphs so that common parts are walked once.
 */
#include "engine/ui/TrueTypeCheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace engine {
namespace {

// The glyph a character maps to is at depth 0, so up to eight levels of components may lie below
// it.
constexpr int kMaxComponentDepth = 8;

struct Table {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// A view over the font's bytes, which must outlive it. The readers do no bounds check of their
// own: a caller first proves the range with Has or by a table length already checked.
class Bytes {
  public:
    explicit Bytes(std::span<const std::uint8_t> d) : d_(d) {}
    std::uint64_t size() const { return d_.size(); }
    bool Has(std::uint64_t at, std::uint64_t n) const {
        // Subtracting after the first comparison keeps a huge n from wrapping the sum. With 100
        // bytes, at 90 and n 10 pass, while n 11 fails.
        return at <= d_.size() && n <= d_.size() - at;
    }
    std::uint16_t U16(std::uint64_t at) const {
        return static_cast<std::uint16_t>(d_[at] << 8 | d_[at + 1]);
    }
    std::int16_t S16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(d_[at]) << 24 |
               static_cast<std::uint32_t>(d_[at + 1]) << 16 |
               static_cast<std::uint32_t>(d_[at + 2]) << 8 | d_[at + 3];
    }
    std::uint8_t U8(std::uint64_t at) const { return d_[at]; }

  private:
    std::span<const std::uint8_t> d_;
};

struct Tables {
    std::map<std::string, Table> byTag;
    std::optional<Table> Find(const char* tag) const {
        auto it = byTag.find(tag);
        if (it == byTag.end()) return std::nullopt;
        return it->second;
    }
};

// Returns false so that a check can record its reason and give up in one statement.
bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// The character map subtable the rasteriser picks, as it picks it: the last Windows Unicode
// (BMP or full) or Unicode-platform one.
bool CheckCmap(const Bytes& b, const Table& cmap, std::string& why) {
    if (cmap.length < 4) return Fail(why, "its character map is too short");
    const std::uint16_t n = b.U16(cmap.offset + 2);
    // The map has a 4-byte header and 8 bytes per record, so 3 records need 28 bytes.
    if (4 + 8ull * n > cmap.length) return Fail(why, "its character map lists more than it holds");
    std::optional<std::uint64_t> chosen;
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint64_t rec = cmap.offset + 4 + 8ull * i;
        const std::uint16_t platform = b.U16(rec), encoding = b.U16(rec + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
            chosen = cmap.offset + b.U32(rec + 4);
    }
    if (!chosen) return Fail(why, "it has no Unicode character map");
    const std::uint64_t at = *chosen;
    // The subtable's offset comes from the file and can point anywhere, so it is tested against
    // the whole file before even the format is read.
    if (!b.Has(at, 4)) return Fail(why, "its character map points outside the file");
    const std::uint16_t format = b.U16(at);
    switch (format) {
        case 0: {
            const std::uint16_t bytes = b.U16(at + 2);
            if (bytes < 6 || !b.Has(at, bytes)) return Fail(why, "its character map is cut short");
            return true;
        }
        case 6: {
            if (!b.Has(at, 10)) return Fail(why, "its character map is cut short");
            // The header is 10 bytes, its last field the number of 2-byte glyph entries after it.
            if (!b.Has(at + 10, 2ull * b.U16(at + 8)))
                return Fail(why, "its character map is cut short");
            return true;
        }
        case 4: {
            if (!b.Has(at, 14)) return Fail(why, "its character map is cut short");
            const std::uint32_t segCount = b.U16(at + 6) / 2u;
            if (segCount == 0) return Fail(why, "its character map has no segments");
            // The binary search trusts these fields: they must be the ones segCount gives.
            std::uint32_t pow2 = 1, log2 = 0;
            // Finds the largest power of two not above segCount. For 39 segments pow2 is 32 and
            // log2 is 5, so the three fields must be 64, 5 and 78 - 64 = 14.
            while (pow2 * 2 <= segCount) {
                pow2 *= 2;
                ++log2;
            }
            if (b.U16(at + 8) != 2 * pow2 || b.U16(at + 10) != log2 ||
                b.U16(at + 12) != 2 * segCount - 2 * pow2)
                return Fail(why, "its character map's search fields do not match its segments");
            // Four arrays of segCount 2-byte values follow the header, with one 2-byte pad after
            // the end codes. For 2 segments they start at 14, 20, 24 and 28 from the subtable's
            // start.
            const std::uint64_t ends = at + 14, starts = ends + 2ull * segCount + 2;
            const std::uint64_t deltas = starts + 2ull * segCount,
                                ranges = deltas + 2ull * segCount;
            if (!b.Has(ranges, 2ull * segCount)) return Fail(why, "its character map is cut short");
            for (std::uint32_t i = 0; i < segCount; ++i) {
                const std::uint16_t end = b.U16(ends + 2ull * i), start = b.U16(starts + 2ull * i);
                const std::uint16_t rangeOffset = b.U16(ranges + 2ull * i);
                // A zero range offset means the glyph comes from the delta alone, and a segment
                // whose start is above its end holds no characters, so neither leads to a glyph
                // array.
                if (rangeOffset == 0 || start > end) continue;
                // The range offset counts from its own slot. Addresses grow with the character, so
                // testing the segment's last one is enough: for 65 to 90 it lies 50 bytes after
                // the first.
                const std::uint64_t last = ranges + 2ull * i + rangeOffset + 2ull * (end - start);
                if (!b.Has(last, 2)) return Fail(why, "its character map points outside the file");
            }
            return true;
        }
        case 12:
        case 13: {
            if (!b.Has(at, 16)) return Fail(why, "its character map is cut short");
            // Groups are 12 bytes each. Their count is a full 32-bit value, so the product is
            // taken in 64 bits, where it cannot overflow.
            if (!b.Has(at + 16, 12ull * b.U32(at + 12)))
                return Fail(why, "its character map is cut short");
            return true;
        }
        default:
            return Fail(why,
                        "its character map has the unsupported format " + std::to_string(format));
    }
}

}  // namespace

bool CheckTrueTypeTables(std::span<const std::uint8_t> data, TrueTypeLayout& layout,
                         std::string& why) {
    const Bytes b(data);
    if (b.size() < 12) return Fail(why, "the file is too short to be a font");
    std::uint64_t font = 0;
    const std::uint32_t tag = b.U32(0);
    if (tag == 0x74746366) {  // "ttcf": a collection; the game uses its first font
        if (b.size() < 16 || b.U32(8) == 0) return Fail(why, "the font collection is empty");
        font = b.U32(12);
        if (!b.Has(font, 12)) return Fail(why, "the font collection points outside the file");
    }
    const std::uint32_t version = b.U32(font);
    if (version == 0x4F54544F)  // "OTTO"
        return Fail(why, "it has PostScript (CFF) outlines; only TrueType outlines are supported");
    if (version != 0x00010000 && version != 0x74727565 && version != 0x31000000)
        return Fail(why, "the file is not a TrueType font");
    const std::uint16_t numTables = b.U16(font + 4);
    if (!b.Has(font + 12, 16ull * numTables)) return Fail(why, "its table directory is cut short");
    Tables tables;
    for (std::uint16_t i = 0; i < numTables; ++i) {
        const std::uint64_t rec = font + 12 + 16ull * i;
        const std::string name(reinterpret_cast<const char*>(data.data() + rec), 4);
        // Table offsets count from the start of the file, also for a font inside a collection, so
        // font is not added here.
        const Table t{b.U32(rec + 8), b.U32(rec + 12)};
        if (!tables.byTag.count(name)) tables.byTag[name] = t;  // the first one is read
    }
    // This loop must come before the lookups below, which dereference the results without asking
    // whether the table is there.
    for (const char* needed : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"}) {
        const auto t = tables.Find(needed);
        if (!t) return Fail(why, std::string("it has no ") + needed + " table");
        if (!b.Has(t->offset, t->length))
            return Fail(why, std::string("its ") + needed + " table runs past the end of the file");
    }
    const Table head = *tables.Find("head"), hhea = *tables.Find("hhea"),
                hmtx = *tables.Find("hmtx"), loca = *tables.Find("loca"),
                glyf = *tables.Find("glyf"), maxp = *tables.Find("maxp");
    if (head.length < 54) return Fail(why, "its head table is too short");
    const std::uint16_t locFormat = b.U16(head.offset + 50);
    if (locFormat > 1) return Fail(why, "its head table names an unknown glyph index format");
    if (maxp.length < 6) return Fail(why, "its maxp table is too short");
    const int numGlyphs = b.U16(maxp.offset + 4);
    if (numGlyphs < 1) return Fail(why, "it has no glyphs");
    if (hhea.length < 36) return Fail(why, "its hhea table is too short");
    // Pixel sizes are scaled by the line's height in font units.
    const int lineUnits = b.S16(hhea.offset + 4) - b.S16(hhea.offset + 6);
    if (lineUnits < 16) return Fail(why, "its hhea table gives its lines no height");
    const int metrics = b.U16(hhea.offset + 34);
    if (metrics < 1) return Fail(why, "its hhea table lists no glyph metrics");
    // The first metrics glyphs take 4 bytes each and the rest 2. With 100 glyphs and 40 metrics
    // that is 160 + 120 = 280 bytes.
    std::uint64_t hmtxNeeded = 4ull * metrics;
    if (numGlyphs > metrics) hmtxNeeded += 2ull * (numGlyphs - metrics);
    if (hmtx.length < hmtxNeeded) return Fail(why, "its hmtx table is too short for its glyphs");
    // Every glyph's outline lies inside glyf, in order.
    const std::uint64_t entry = locFormat == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, because a glyph ends where the next one
    // starts and the last needs an end too.
    if (loca.length < entry * (static_cast<std::uint64_t>(numGlyphs) + 1))
        return Fail(why, "its loca table is too short for its glyphs");
    std::uint64_t previous = 0;
    for (int g = 0; g <= numGlyphs; ++g) {
        const std::uint64_t at = loca.offset + entry * static_cast<std::uint64_t>(g);
        // The short format stores half the offset: a stored 300 means byte 600 of the glyph data.
        const std::uint64_t off = locFormat == 0 ? 2ull * b.U16(at) : b.U32(at);
        // Offsets that never fall keep end - start in Shape, which is unsigned, from wrapping.
        // Equal neighbours are allowed and mean an empty glyph.
        if (off < previous || off > glyf.length)
            return Fail(why, "its loca table points outside its glyph data");
        previous = off;
    }
    if (!CheckCmap(b, *tables.Find("cmap"), why)) return false;

    // Kerning is optional: a missing or short kern table only leaves this false and does not
    // refuse the font.
    layout.kernUsable = false;
    if (const auto kern = tables.Find("kern");
        kern && b.Has(kern->offset, kern->length) && kern->length >= 18) {
        const std::uint64_t pairs = b.U16(kern->offset + 10);
        // The pairs begin 18 bytes into the table and take 6 bytes each, so 10 pairs need 78
        // bytes.
        layout.kernUsable = 18 + 6 * pairs <= kern->length;
    }
    layout.lineUnits = lineUnits;
    layout.fontOffset = static_cast<std::uint32_t>(font);
    layout.numGlyphs = numGlyphs;
    return true;
}

namespace {

// Walks glyphs depth first. It keeps references to the bytes, the layout and the reason, so these
// must outlive it; one checker serves a whole range of code points so that heights carries over.
struct GlyphChecker {
    const Bytes& b;
    const TrueTypeLayout& layout;
    Table glyf, loca;
    bool shortLoca;
    std::string& why;

    // Gives a glyph's first byte and the byte after its last, as positions in the file. It reads
    // entry g + 1 as well, so g must already be known to be below numGlyphs.
    bool Range(int g, std::uint64_t& start, std::uint64_t& end) const {
        const std::uint64_t entry = shortLoca ? 2 : 4;
        auto at = [&](int i) {
            const std::uint64_t p = loca.offset + entry * static_cast<std::uint64_t>(i);
            return shortLoca ? 2ull * b.U16(p) : static_cast<std::uint64_t>(b.U32(p));
        };
        start = glyf.offset + at(g);
        end = glyf.offset + at(g + 1);
        return true;
    }

    // Glyphs already found sound, with the depth of components below them.
    std::map<int, int> heights;

    bool Check(int g, int depth) {
        if (g < 0 || g >= layout.numGlyphs)
            return Fail(why, "its character map names glyphs it does not have");
        // This limit is also what ends a circle: a glyph that contains itself comes back one level
        // deeper each time until depth 9 fails.
        if (depth > kMaxComponentDepth)
            return Fail(why, "its glyphs are built of components nested too deep (or in a circle)");
        if (auto it = heights.find(g); it != heights.end()) {
            // A known glyph can still be too deep in a new place: one with 3 levels below it, met
            // at depth 6, would reach 9.
            if (depth + it->second > kMaxComponentDepth)
                return Fail(why,
                            "its glyphs are built of components nested too deep (or in a circle)");
            return true;
        }
        int height = 0;
        if (!Shape(g, depth, height)) return false;
        // Stored only after the whole shape has passed, so a glyph still being walked is not taken
        // for a finished one.
        heights[g] = height;
        return true;
    }

    // Checks one glyph's data and raises levels to the depth of components below it: 0 for an
    // outline of its own, 1 for a glyph built of such outlines.
    bool Shape(int g, int depth, int& levels) {
        std::uint64_t start = 0, end = 0;
        Range(g, start, end);
        if (start == end) return true;  // an empty glyph, such as the space
        // The contour count and the four box values read next fill these 10 bytes.
        if (end - start < 10) return Fail(why, "a glyph's outline is cut short");
        const int contours = b.S16(start);
        // Its box: the rasteriser sizes the glyph's bitmap by it.
        const int width = b.S16(start + 6) - b.S16(start + 2);
        const int height = b.S16(start + 8) - b.S16(start + 4);
        if (width < 0 || height < 0 || width > 4 * layout.lineUnits ||
            height > 4 * layout.lineUnits)
            return Fail(why, "a glyph's box is upside down or many lines large");
        std::uint64_t p = start + 10;
        if (contours > 0) {
            // Besides 2 bytes per contour, this covers the 2-byte instruction length that is read
            // right after them.
            if (p + 2ull * contours + 2 > end) return Fail(why, "a glyph's outline is cut short");
            int last = -1;
            for (int c = 0; c < contours; ++c) {
                const int e = b.U16(p + 2ull * c);
                // Each contour gives the index of its last point, and these must rise strictly.
                // Starting from -1 lets the first be 0; ends of 3 and 7 make 8 points.
                if (e <= last) return Fail(why, "a glyph's contours are out of order");
                last = e;
            }
            const std::uint64_t points = static_cast<std::uint64_t>(last) + 1;
            p += 2ull * contours;
            // The length may carry p past the end. There is at least one point, so the flag loop
            // runs and catches that before reading.
            p += 2 + b.U16(p);  // the instructions
            // The flags, then as many x and y bytes as the flags say.
            std::uint64_t xBytes = 0, yBytes = 0;
            for (std::uint64_t i = 0; i < points;) {
                if (p >= end) return Fail(why, "a glyph's outline is cut short");
                const std::uint8_t flags = b.U8(p++);
                std::uint64_t repeat = 1;
                if (flags & 8) {
                    if (p >= end) return Fail(why, "a glyph's outline is cut short");
                    repeat += b.U8(p++);
                }
                // A repeat count running past the last point is cut: with 5 points, 3 of them
                // done, a repeat of 6 counts as 2.
                if (repeat > points - i) repeat = points - i;
                // A short coordinate takes 1 byte, one equal to the previous takes none, and any
                // other takes 2. The y line does the same with its own two bits.
                xBytes += repeat * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
                yBytes += repeat * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
                i += repeat;
            }
            if (p + xBytes + yBytes > end) return Fail(why, "a glyph's outline is cut short");
            return true;
        }
        if (contours == 0) return true;
        // A negative contour count means a glyph built of others. Each record holds flags, a glyph
        // index, two offsets of 1 or 2 bytes each, and an optional scale of 2, 4 or 8 bytes.
        for (;;) {
            if (p + 4 > end) return Fail(why, "a glyph's components are cut short");
            const std::uint16_t flags = b.U16(p);
            const int component = b.U16(p + 2);
            p += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                p += 2;
            else if (flags & 0x40)
                p += 4;
            else if (flags & 0x80)
                p += 8;
            if (p > end) return Fail(why, "a glyph's components are cut short");
            if (!Check(component, depth + 1)) return false;
            // Check has just succeeded for this component, so its height is in the map and the
            // lookup does not add a false 0.
            levels = std::max(levels, 1 + heights[component]);
            // This bit says that another component record follows.
            if (!(flags & 0x20)) return true;
        }
    }
};

}  // namespace

bool CheckTrueTypeGlyphs(std::span<const std::uint8_t> data, const TrueTypeLayout& layout,
                         const std::function<int(std::uint32_t)>& glyphOf, std::uint32_t first,
                         std::uint32_t count, std::string& why) {
    const Bytes b(data);
    // The tables were checked: find glyf and loca again.
    const std::uint64_t font = layout.fontOffset;
    const std::uint16_t numTables = b.U16(font + 4);
    Table glyf, loca, head;
    bool haveGlyf = false, haveLoca = false, haveHead = false;
    for (std::uint16_t i = 0; i < numTables; ++i) {
        const std::uint64_t rec = font + 12 + 16ull * i;
        const std::string name(reinterpret_cast<const char*>(data.data() + rec), 4);
        const Table t{b.U32(rec + 8), b.U32(rec + 12)};
        // Takes the first table of a name, as the table check did; a later duplicate has not been
        // checked.
        if (name == "glyf" && !haveGlyf) glyf = t, haveGlyf = true;
        if (name == "loca" && !haveLoca) loca = t, haveLoca = true;
        if (name == "head" && !haveHead) head = t, haveHead = true;
    }
    if (!haveGlyf || !haveLoca || !haveHead) return Fail(why, "the font's tables were not checked");
    // The values follow the order in which the fields are declared, ending with the empty heights
    // map.
    GlyphChecker checker{b, layout, glyf, loca, b.U16(head.offset + 50) == 0, why, {}};
    for (std::uint32_t cp = first; cp < first + count; ++cp)
        if (!checker.Check(glyphOf(cp), 0)) return false;
    return true;
}

}  // namespace engine
