// Font files as a careless or hostile user gives them: empty, cut short, not files at all, or
// with damaged tables. Every one is refused with a reason or, when it loads, lays out and bakes
// its glyphs without reading outside the file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "tests/platform/TempFolder.h"

using engine::Font;

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> Sans() {
    std::ifstream in(kSans, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t{d[at]} << 24 | std::uint32_t{d[at + 1]} << 16 |
           std::uint32_t{d[at + 2]} << 8 | d[at + 3];
}

// Where the table `tag` lies in the file.
std::pair<std::size_t, std::size_t> TableOf(const std::vector<std::uint8_t>& d, const char* tag) {
    const int n = d[4] << 8 | d[5];
    for (int i = 0; i < n; ++i) {
        const std::size_t rec = 12 + 16 * static_cast<std::size_t>(i);
        if (std::string(reinterpret_cast<const char*>(&d[rec]), 4) == tag)
            return {U32(d, rec + 8), U32(d, rec + 12)};
    }
    return {0, 0};
}

class FontFile : public ::testing::Test {
  protected:
    void SetUp() override {
        sans = Sans();
        if (sans.empty()) GTEST_SKIP() << kSans << " is not installed";
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteFileBytes(tmp / name, bytes);
        return (tmp / name).string();
    }
    // Uses a font the way the interface does; under the sanitizers a read outside the file
    // stops the test.
    static void Use(Font& font) {
        font.AtlasFor(24);
        float width = 0;
        for (std::uint32_t cp : {0x41u, 0x56u, 0x61u, 0x57u, 0xE9u, 0x20ACu, 0x1F600u, 0xFFFFu})
            width += font.Advance(cp, 24) + font.Kerning(cp, 'A', 24);
        EXPECT_TRUE(std::isfinite(width));
    }
    TempFolder tmp;
    std::vector<std::uint8_t> sans;
};

TEST_F(FontFile, DamagedOrSpecialFilesAreRefusedWithAReason) {
    auto patched = [&](const char* tag, std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> d = sans;
        const auto [offset, length] = TableOf(d, tag);
        EXPECT_GE(length, at + bytes.size()) << tag;
        std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<long>(offset + at));
        return d;
    };
    std::filesystem::create_directory(tmp / "folder");
    ::mkfifo((tmp / "fifo").c_str(), 0644);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {Write("empty.ttf", {}), "empty"},
        {Write("eleven.ttf", {sans.begin(), sans.begin() + 11}), "too short"},
        {Write("directory.ttf", {sans.begin(), sans.begin() + 100}),
         "table directory is cut short"},
        {Write("half.ttf", {sans.begin(), sans.begin() + static_cast<long>(sans.size() / 2)}),
         "runs past the end of the file"},
        {Write("text.ttf", std::vector<std::uint8_t>(4000, 'x')), "not a TrueType font"},
        {(tmp / "folder").string(), "not a file"},
        {"/dev/zero", "larger than a font can be"},
        {(tmp / "fifo").string(), "the file is empty"},  // no writer: read to its end at once
        {Write("loca.ttf", patched("loca", 8, {0xFF, 0xFF})), "loca table points outside"},
        {Write("search.ttf", patched("head", 50, {0x00, 0x07})), "unknown glyph index format"},
        {Write("hhea.ttf", patched("hhea", 34, {0xFF, 0xFF})), "hmtx table is too short"},
        {Write("maxp.ttf", patched("maxp", 4, {0x00, 0x00})), "has no glyphs"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(Font::Load(c.path, &why), nullptr) << c.path;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.path << ": " << why;
    }
    std::string why;
    auto font = Font::Load(Write("whole.ttf", sans), &why);
    ASSERT_NE(font, nullptr) << why;
    Use(*font);
}

TEST_F(FontFile, RandomlyDamagedTablesAreRefusedOrReadSafely) {
    // Bytes changed at random inside the tables the rasteriser reads.
    const char* const tags[] = {"cmap", "head", "hhea", "hmtx", "loca", "maxp", "kern", "glyf"};
    std::mt19937 random(7);
    int refused = 0, loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> d = sans;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            const auto [offset, length] = TableOf(d, tags[random() % std::size(tags)]);
            // The glyf table is large: aim at its start, where the first glyphs are.
            const std::size_t span = std::min<std::size_t>(length, 4096);
            d[offset + random() % span] = static_cast<std::uint8_t>(random());
        }
        if (round % 10 == 0) d[12 + random() % (16 * 20)] = static_cast<std::uint8_t>(random());
        std::string why;
        auto font = Font::Load(Write("damaged.ttf", d), &why);
        if (!font) {
            ++refused;
            EXPECT_FALSE(why.empty());
            continue;
        }
        ++loaded;
        Use(*font);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

}  // namespace
