/*
 * Turns a SkinPattern, or one plain colour, into a square RGBA texture whose pixels are computed
 * on demand. MakePatternTexture hands the texture a painting callback; when it runs, the callback
 * asks Sample for colours at points spread over each pixel, averages them and stores them through
 * Byte. Sample picks the formula by the pattern's kind, and the banded kinds turn a position into
 * a running number that Band maps to a colour. The callbacks own copies of their inputs and share
 * no state.
 */
#include "game/shop/SkinPattern.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture2D.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Flooring, unlike truncation, keeps negative input in the same cycle: -0.25 gives 0.75, not
// -0.25.
float Fract(float x) {
    return x - std::floor(x);
}

// The colour of band `t` (any real number): one band per colour, cycling.
glm::vec4 Band(const std::vector<glm::vec4>& colors, float t) {
    // A step of 1 in `t` runs through the whole colour list. With three colours, t = 1.5 leaves
    // 0.5, which times 3 is 1.5, so the second colour is taken.
    const int n = static_cast<int>(colors.size());
    const int i = static_cast<int>(std::floor(Fract(t) * static_cast<float>(n)));
    // Fract can round up to exactly 1 for a tiny negative `t`, which would index one past the end;
    // the clamp holds it on the last colour.
    return colors[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
}

// The pattern's colour at (u, v) of the tile, both in [0, 1).
glm::vec4 Sample(const SkinPattern& p, float u, float v) {
    const float n = static_cast<float>(std::max(p.count, 1));
    const auto& c = p.colors;
    if (p.kind == "stripes") {
        // Crossing a tile edge changes `t` by 1, which times the whole number `n` is a whole
        // number of colour cycles, so the bands line up there, diagonals included.
        const float t = p.direction == "vertical" ? u : p.direction == "diagonal" ? u + v : v;
        return Band(c, t * n);
    }
    if (p.kind == "checks") {
        // Neighbouring cells differ by one in this sum, so its parity alternates the colours. With
        // count 4, (0.3, 0.6) lies in column 1, row 2; the sum 3 is odd and picks the second
        // colour.
        const int cell = static_cast<int>(std::floor(u * n)) + static_cast<int>(std::floor(v * n));
        return c[static_cast<std::size_t>(cell % 2)];
    }
    if (p.kind == "dots") {
        const float row = std::floor(v * n);
        // An even count ends the tile on a shifted row, so the unshifted first row of the next
        // tile carries the alternation on. An odd count would put two unshifted rows together at
        // the edge, so it gets no shift.
        const bool stagger = p.count % 2 == 0 && static_cast<int>(row) % 2 == 1;
        // `cu` and `cv` are the distance from the cell's centre in cell widths, from -0.5 to 0.5.
        // A `size` above 0.5 would therefore be cut off at the cell's border.
        const float cu = Fract(u * n + (stagger ? 0.5f : 0.0f)) - 0.5f;
        const float cv = Fract(v * n) - 0.5f;
        return cu * cu + cv * cv <= p.size * p.size ? c[1] : c[0];
    }
    if (p.kind == "gradient") {
        const float t = std::clamp(p.direction == "horizontal" ? u : v, 0.0f, 1.0f);
        const float at = t * static_cast<float>(c.size() - 1);
        // At t = 1 the position is the last colour itself, which has no successor to blend with,
        // so the index stops one short and the mix factor becomes 1. With three colours, t = 0.75
        // gives 1.5: halfway between the second and the third.
        const std::size_t i = std::min(static_cast<std::size_t>(at), c.size() - 2);
        return glm::mix(c[i], c[i + 1], at - static_cast<float>(i));
    }
    if (p.kind == "zigzag") {
        // Chevrons: two teeth across the tile, so the bands meet themselves at the edges.
        const float tooth = std::abs(Fract(u * 2.0f) - 0.5f);
        // `tooth` swings between 0 and 0.5, so the bands shift by up to 0.6 of a colour cycle.
        return Band(c, v * n + tooth * 1.2f);
    }
    // Two whole sine periods fit across the tile, so the wave has the same height at both side
    // edges.
    if (p.kind == "waves") return Band(c, v * n + 0.18f * std::sin(kTwoPi * 2.0f * u));
    return c.empty() ? glm::vec4(1.0f) : c[0];
}

// Clamps before scaling so that the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t Byte(float x) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// These names must match the strings Sample compares with; a kind it does not know is painted in
// the first colour alone.
const std::vector<std::string>& PatternKinds() {
    static const std::vector<std::string> kinds{"stripes",  "checks", "dots",
                                                "gradient", "zigzag", "waves"};
    return kinds;
}

std::shared_ptr<engine::Texture2D> MakePatternTexture(const SkinPattern& pattern, int pixels) {
    // Painted when the skin is first drawn or shown: a catalogue of thousands of skins costs
    // nothing for the ones the player never sees.
    return engine::Texture2D::Deferred(
        pixels, pixels, engine::Texture2D::Format::Rgba8, [pattern](engine::Texture2D& texture) {
            // Sample indexes the colour list for the known kinds, so an empty list has to stop
            // here.
            if (pattern.colors.empty()) return;
            const int n = texture.width();
            // Three by three samples a pixel smooth the edges of bands and dots.
            constexpr int kSub = 3;
            // Samples sit at the centres of the sub-cells. For 128 pixels the step is 1/384 and
            // the last sample falls at 383.5/384, so u and v stay below 1.
            const float step = 1.0f / static_cast<float>(n * kSub);
            auto& out = texture.pixels();
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    glm::vec4 sum(0.0f);
                    for (int sy = 0; sy < kSub; ++sy)
                        for (int sx = 0; sx < kSub; ++sx)
                            sum +=
                                Sample(pattern, (static_cast<float>(x * kSub + sx) + 0.5f) * step,
                                       (static_cast<float>(y * kSub + sy) + 0.5f) * step);
                    sum /= static_cast<float>(kSub * kSub);
                    const std::size_t at =
                        (static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
                         static_cast<std::size_t>(x)) *
                        4;
                    for (int k = 0; k < 4; ++k)
                        out[at + static_cast<std::size_t>(k)] = Byte(sum[k]);
                }
            }
            texture.MarkChanged();
        });
}

std::shared_ptr<engine::Texture2D> MakeSwatchTexture(glm::vec4 color, int pixels) {
    // The colour is captured by value because the callback may run long after this call has
    // returned.
    return engine::Texture2D::Deferred(pixels, pixels, engine::Texture2D::Format::Rgba8,
                                       [color](engine::Texture2D& texture) {
                                           auto& out = texture.pixels();
                                           for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
                                               out[i] = Byte(color.r);
                                               out[i + 1] = Byte(color.g);
                                               out[i + 2] = Byte(color.b);
                                               out[i + 3] = Byte(color.a);
                                           }
                                           texture.MarkChanged();
                                       });
}
