#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/render/Texture2D.h"

namespace sprites {

// A small painter for the pictures the game draws itself: shapes with soft edges over what is
// there, rows bottom to top. Done() hands over the texture.
class PictureCanvas {
  public:
    explicit PictureCanvas(int size)
        : tex_(std::make_shared<engine::Texture2D>(size, size, engine::Texture2D::Format::Rgba8)) {
        std::fill(tex_->pixels().begin(), tex_->pixels().end(), 0);
    }
    int size() const { return tex_->width(); }

    // Paints where coverage(x, y) > 0 (x, y in pixels from the lower left), over what is there.
    // Only the pixels between `lo` and `hi` are asked: a shape that covers nothing outside them
    // says so and is painted in the time its own area takes.
    template <typename Coverage>
    void Fill(glm::vec4 color, Coverage coverage, glm::vec2 lo = glm::vec2(0.0f),
              glm::vec2 hi = glm::vec2(1e9f)) {
        const int n = size();
        auto& px = tex_->pixels();
        const int x0 = std::clamp(static_cast<int>(std::floor(lo.x)), 0, n);
        const int y0 = std::clamp(static_cast<int>(std::floor(lo.y)), 0, n);
        const int x1 = std::clamp(static_cast<int>(std::ceil(hi.x)), 0, n);
        const int y1 = std::clamp(static_cast<int>(std::ceil(hi.y)), 0, n);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float a =
                    std::clamp(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f),
                               0.0f, 1.0f) *
                    color.a;
                if (a <= 0.0f) continue;
                std::uint8_t* p = &px[static_cast<std::size_t>((y * n + x) * 4)];
                const float da = p[3] / 255.0f;
                const float oa = a + da * (1.0f - a);
                for (int c = 0; c < 3; ++c) {
                    const float src = color[c];
                    const float dst = p[c] / 255.0f;
                    const float out = oa > 0.0f ? (src * a + dst * da * (1.0f - a)) / oa : 0.0f;
                    p[c] = static_cast<std::uint8_t>(
                        std::lround(std::clamp(out, 0.0f, 1.0f) * 255.0f));
                }
                p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
            }
        }
    }
    void Ellipse(glm::vec2 c, glm::vec2 r, glm::vec4 color) {
        // The soft edge reaches half a pixel of the shorter radius past the rim, which is
        // further along the longer one.
        const glm::vec2 reach =
            r + glm::vec2(1.0f + 0.5f * std::max(r.x, r.y) / std::min(r.x, r.y));
        Fill(
            color,
            [=](float x, float y) {
                const float d = std::hypot((x - c.x) / r.x, (y - c.y) / r.y);
                return (1.0f - d) * std::min(r.x, r.y) + 0.5f;
            },
            c - reach, c + reach);
    }
    void Box(glm::vec2 lo, glm::vec2 hi, float radius, glm::vec4 color) {
        Fill(
            color,
            [=](float x, float y) {
                const glm::vec2 c = (lo + hi) * 0.5f;
                const glm::vec2 half = (hi - lo) * 0.5f - glm::vec2(radius);
                const glm::vec2 q = glm::abs(glm::vec2(x, y) - c) - half;
                const float outside = glm::length(glm::max(q, glm::vec2(0.0f))) +
                                      std::min(std::max(q.x, q.y), 0.0f) - radius;
                return 0.5f - outside;
            },
            lo - glm::vec2(1.0f), hi + glm::vec2(1.0f));
    }
    void Ring(glm::vec2 c, float r, float width, glm::vec4 color) {
        Fill(
            color,
            [=](float x, float y) {
                const float d = std::abs(std::hypot(x - c.x, y - c.y) - r);
                return width * 0.5f - d + 0.5f;
            },
            c - glm::vec2(r + width * 0.5f + 1.0f), c + glm::vec2(r + width * 0.5f + 1.0f));
    }
    std::shared_ptr<engine::Texture2D> Done() {
        tex_->MarkChanged();
        return tex_;
    }

  private:
    std::shared_ptr<engine::Texture2D> tex_;
};

}  // namespace sprites
