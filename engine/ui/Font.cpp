#include "engine/ui/Font.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/TrueTypeCheck.h"

// The packer first, so the font baker uses it rather than its own simple one.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb_rect_pack.h>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {
namespace {

struct Range {
    std::uint32_t first;
    std::uint32_t count;
};
// Printable ASCII, then Latin-1 from the no-break space on.
constexpr Range kRanges[] = {{32, 95}, {160, 96}};
constexpr size_t kMaxAtlases = 12;
// The atlases kept besides the two newest take at most this much texture memory: a panel that
// grows in from nothing asks for every size on its way, and those big, short-lived atlases go
// first instead of filling the GPU (on a phone, the same memory as everything else). The two
// newest always stay: the canvas batch may still hold the one drawn just before. (Most atlases
// hold ASCII alone, half the size of one with Latin-1: this keeps as many sizes as twice the
// bytes did when every atlas had both.)
constexpr size_t kMaxAtlasBytes = 3u << 20;
// Font files larger than this are not read (the big CJK fonts are about 20 MiB).
constexpr size_t kMaxFontBytes = 64u << 20;

std::string g_defaultPath;

// Gives the position in Atlas::glyphs, with the ranges laid end to end. 'A' (65) gives 65 - 32 =
// 33, and 233 gives 95 + (233 - 160) = 168. A code point outside both ranges gives -1.
int GlyphIndexOf(std::uint32_t cp) {
    int base = 0;
    for (const Range& r : kRanges) {
        if (cp >= r.first && cp < r.first + r.count) return base + static_cast<int>(cp - r.first);
        base += static_cast<int>(r.count);
    }
    return -1;
}

}  // namespace

// info points into data rather than copying it, so the bytes must stay in place and unchanged for
// as long as the font is used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    int numGlyphs = 0;

    // The glyph of a code point; one the font does not have is the missing glyph 0.
    int Glyph(std::uint32_t cp) const {
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // The character map can name a glyph beyond the font's count, so such an index also falls
        // back to 0.
        return g >= 0 && g < numGlyphs ? g : 0;
    }
};

// Defined here because Impl is incomplete in the header, and unique_ptr needs the full type to
// delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Font> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    FileReadResult read = ReadUserFile(path, kMaxFontBytes);
    switch (read.status) {
        case FileReadStatus::Ok:
            break;
        case FileReadStatus::Missing:
            return fail("the file does not exist");
        case FileReadStatus::TooLarge:
            return fail("the file is larger than a font can be (64 MiB)");
        case FileReadStatus::NotRegular:
            return fail("it is not a file");
        case FileReadStatus::Failed:
            return fail("the file cannot be read");
    }
    auto impl = std::make_unique<Impl>();
    // The bytes move to their final owner before stbtt_InitFont, which stores a pointer to them.
    impl->data = std::move(read.bytes);
    if (impl->data.empty()) return fail("the file is empty");
    // The rasteriser trusts every offset in the file: it sees only fonts whose tables hold.
    TrueTypeLayout layout;
    std::string why;
    if (!CheckTrueTypeTables(impl->data, layout, why))
        return fail("the file is not a usable TrueType font: " + why);
    if (!stbtt_InitFont(&impl->info, impl->data.data(), static_cast<int>(layout.fontOffset)))
        return fail("the file is not a TrueType font");
    impl->numGlyphs = layout.numGlyphs;
    // Kerning comes from the kern table alone, and only when it holds what it says.
    impl->info.gpos = 0;
    // A zero offset tells stb_truetype that the table is absent, so Kerning() then returns 0.
    if (!layout.kernUsable) impl->info.kern = 0;
    const auto glyphOf = [&](std::uint32_t cp) {
        return stbtt_FindGlyphIndex(&impl->info, static_cast<int>(cp));
    };
    for (const Range& r : kRanges)
        if (!CheckTrueTypeGlyphs(impl->data, layout, glyphOf, r.first, r.count, why))
            return fail("the file is not a usable TrueType font: " + why);
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    return font;
}

std::string Font::DefaultPath() {
    // A path set from code wins over the environment variable, and setting an empty path brings
    // the variable back into effect. An empty variable counts as unset.
    if (!g_defaultPath.empty()) return g_defaultPath;
    if (const char* env = std::getenv("INKSTRIDE_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void Font::SetDefaultPath(std::string path) {
    g_defaultPath = std::move(path);
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static std::string loadedFrom;
    static bool reported = false;
    const std::string path = DefaultPath();
    // A changed default path takes effect on the next call, while holders of the earlier font keep
    // it alive through their own pointer. After a failure font is null, so each call tries the
    // file again, but the error is logged only once per process.
    if (font && loadedFrom == path) return font;
    std::string error;
    font = Load(path, &error);
    loadedFrom = path;
    if (!font && !reported) {
        Log::ErrorF("cannot read the font file '{}': {}; text will not be drawn", path, error);
        reported = true;
    }
    return font;
}

float Font::Ascent(float px) const {
    return impl_->ascent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Descent(float px) const {
    return impl_->descent * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::LineHeight(float px) const {
    // Descent is negative in font units, so subtracting it adds the depth below the baseline.
    return (impl_->ascent - impl_->descent + impl_->lineGap) *
           stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Advance(std::uint32_t cp, float px) const {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, impl_->Glyph(cp), &advance, &lsb);
    return advance * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Kerning(std::uint32_t a, std::uint32_t b, float px) const {
    return stbtt_GetGlyphKernAdvance(&impl_->info, impl_->Glyph(a), impl_->Glyph(b)) *
           stbtt_ScaleForPixelHeight(&impl_->info, px);
}

namespace {

int ClampPixelSize(int pixelSize) {
    return std::max(4, std::min(pixelSize, 256));
}

}  // namespace

std::vector<std::uint8_t> Font::Bake(int pixelSize, bool latin1, int& width, int& height,
                                     std::vector<Glyph>& glyphs) const {
    // The first range is printable ASCII; the rest is Latin-1.
    const size_t rangeCount = latin1 ? std::size(kRanges) : 1;
    std::vector<stbtt_packedchar> packed;
    std::vector<stbtt_pack_range> ranges;
    for (size_t k = 0; k < rangeCount; ++k)
        packed.resize(packed.size() + kRanges[k].count);
    size_t at = 0;
    for (size_t k = 0; k < rangeCount; ++k) {
        const Range& r = kRanges[k];
        stbtt_pack_range range{};
        range.font_size = static_cast<float>(pixelSize);
        range.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        range.num_chars = static_cast<int>(r.count);
        range.chardata_for_range = packed.data() + at;
        ranges.push_back(range);
        at += r.count;
    }
    std::vector<stbrp_rect> rects(packed.size());

    // Measure the glyphs first, then pack them into the narrowest power-of-two width that holds
    // them about square, and keep only the rows they fill: an atlas holds what is drawn from it.
    constexpr int kPadding = 1;
    constexpr int kTallest = 1 << 14;
    stbtt_pack_context pc{};
    stbtt_PackBegin(&pc, nullptr, 64, kTallest, 0, kPadding, nullptr);
    const int n = stbtt_PackFontRangesGatherRects(&pc, &impl_->info, ranges.data(),
                                                  static_cast<int>(ranges.size()), rects.data());
    stbtt_PackEnd(&pc);
    long long area = 0;
    int widest = 1;
    for (int i = 0; i < n; ++i) {
        area += static_cast<long long>(rects[i].w) * rects[i].h;
        widest = std::max(widest, static_cast<int>(rects[i].w));
    }
    width = 16;
    while (width < 4096 &&
           (width < widest + kPadding || static_cast<long long>(width) * width < area + area / 4))
        width *= 2;
    height = 1;
    for (;;) {
        stbtt_PackBegin(&pc, nullptr, width, kTallest, 0, kPadding, nullptr);
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        stbtt_PackEnd(&pc);
        bool all = true;
        height = 1;
        for (int i = 0; i < n; ++i) {
            all = all && rects[i].was_packed;
            height = std::max(height, rects[i].y + rects[i].h + kPadding);
        }
        if (all || width >= 4096) break;
        width *= 2;
    }
    height = std::min(height, kTallest);

    std::vector<std::uint8_t> bitmap(static_cast<size_t>(width) * height, 0);
    stbtt_PackBegin(&pc, bitmap.data(), width, height, 0, kPadding, nullptr);
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_PackFontRangesRenderIntoRects(&pc, &impl_->info, ranges.data(),
                                        static_cast<int>(ranges.size()), rects.data());
    stbtt_PackEnd(&pc);

    // The bake runs top to bottom; textures run bottom to top: the rows are turned over in
    // place, so a big atlas is never held twice.
    std::vector<std::uint8_t> row(static_cast<size_t>(width));
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = bitmap.data() + static_cast<size_t>(top) * width;
        std::uint8_t* b = bitmap.data() + static_cast<size_t>(bottom) * width;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
    const float invW = 1.0f / static_cast<float>(width);
    const float invH = 1.0f / static_cast<float>(height);
    glyphs.clear();
    glyphs.reserve(packed.size());
    for (const stbtt_packedchar& c : packed) {
        Glyph g;
        g.x0 = c.xoff;
        g.x1 = c.xoff2;
        g.y0 = -c.yoff2;  // stb's y runs down from the baseline
        g.y1 = -c.yoff;
        g.u0 = c.x0 * invW;
        g.u1 = c.x1 * invW;
        g.v0 = 1.0f - c.y1 * invH;
        g.v1 = 1.0f - c.y0 * invH;
        g.advance = c.xadvance;
        glyphs.push_back(g);
    }
    return bitmap;
}

const Font::Atlas& Font::AtlasFor(int pixelSize, bool latin1) {
    pixelSize = ClampPixelSize(pixelSize);
    for (auto it = atlases_.begin(); it != atlases_.end(); ++it) {
        if (it->pixelSize != pixelSize || (latin1 && !it->latin1)) continue;
        atlases_.splice(atlases_.begin(), atlases_, it);
        Atlas& atlas = atlases_.front();
        // The GPU copy is the only one; a new GL context needs the coverage baked again.
        if (atlas.texture->NeedsPixels()) {
            int w = 0, h = 0;
            atlas.texture->pixels() = Bake(pixelSize, atlas.latin1, w, h, atlas.glyphs);
            atlas.texture->MarkChanged();
        }
        return atlas;
    }
    Atlas atlas;
    atlas.pixelSize = pixelSize;
    atlas.latin1 = latin1;
    int w = 0, h = 0;
    std::vector<std::uint8_t> coverage = Bake(pixelSize, latin1, w, h, atlas.glyphs);
    atlas.texture = std::make_shared<Texture2D>(w, h, Texture2D::Format::Alpha8);
    atlas.texture->pixels() = std::move(coverage);
    atlas.texture->ReleasePixelsOnUpload();
    atlases_.push_front(std::move(atlas));
    size_t bytes = 0;
    for (const Atlas& a : atlases_)
        bytes += static_cast<size_t>(a.texture->width()) * a.texture->height();
    while (atlases_.size() > 2 && (atlases_.size() > kMaxAtlases || bytes > kMaxAtlasBytes)) {
        bytes -= static_cast<size_t>(atlases_.back().texture->width()) *
                 atlases_.back().texture->height();
        atlases_.pop_back();
    }
    return atlases_.front();
}

std::vector<std::uint8_t> Font::CoverageFor(int pixelSize, bool latin1) const {
    int w = 0, h = 0;
    std::vector<Glyph> glyphs;
    return Bake(ClampPixelSize(pixelSize), latin1, w, h, glyphs);
}

bool Font::NeedsLatin1(const std::vector<std::uint32_t>& codepoints) {
    const Range& latin1 = kRanges[1];
    for (std::uint32_t cp : codepoints)
        if (cp >= latin1.first && cp < latin1.first + latin1.count) return true;
    return false;
}

const Font::Glyph& Font::GlyphOf(const Atlas& atlas, std::uint32_t cp) {
    int i = GlyphIndexOf(cp);
    // '?' lies in the first range, at index 31, so the fallback has an entry in each atlas baked
    // here.
    if (i < 0 || static_cast<size_t>(i) >= atlas.glyphs.size()) i = GlyphIndexOf('?');
    return atlas.glyphs[static_cast<size_t>(i)];
}

// The lead byte tells how many continuation bytes follow, each adding six bits. C3 A9 starts with
// 3 and becomes 3 * 64 + 41 = 233. The output never has more entries than the text has bytes, so
// the reserve is enough.
std::vector<std::uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded. A text ending in E2 82 therefore gives two U+FFFD, one for each byte.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
