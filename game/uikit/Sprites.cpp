/*
 * Paints 64 by 64 RGBA pictures pixel by pixel, from formulas on coordinates scaled so that half
 * the picture's width is 1. Coin and Disc pass a colour function to one radial painter, while Head
 * works out its own distance to a rounded square. Each picture is painted on the first call, kept
 * in a function-local static and returned as the same texture afterwards, so a change made through
 * one pointer shows for every holder.
 */
#include "game/uikit/Sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/render/Texture2D.h"

namespace sprites {
namespace {

constexpr int kSize = 64;

// A round picture: colour(r) gives the colour at r (0 at the centre, 1 at the edge); the edge is
// smoothed over one pixel.
std::shared_ptr<engine::Texture2D> Round(const std::function<void(float r, float* rgb)>& colour) {
    auto t = std::make_shared<engine::Texture2D>(kSize, kSize, engine::Texture2D::Format::Rgba8);
    std::vector<std::uint8_t>& px = t->pixels();
    const float half = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Sampling at pixel centres keeps the picture symmetric: x = 0 gives -0.984 and x = 63
            // gives +0.984.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            float rgb[3] = {1.0f, 1.0f, 1.0f};
            // In the corners r reaches about 1.39, so it is capped for the colour function; the
            // alpha below uses the uncapped r, which makes them transparent.
            colour(std::min(r, 1.0f), rgb);
            // (1 - r) * half is the distance to the rim in pixels: half a pixel inside gives alpha
            // 0.5, one pixel or more gives 1.
            const float alpha = std::clamp((1.0f - r) * half, 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255));
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    t->MarkChanged();
    return t;
}

}  // namespace

std::shared_ptr<engine::Texture2D> Coin() {
    static const std::shared_ptr<engine::Texture2D> coin = Round([](float r, float* rgb) {
        const float rim[3] = {0.62f, 0.40f, 0.05f};
        const float face[3] = {1.0f, 0.80f, 0.18f};
        const float ring[3] = {0.85f, 0.58f, 0.08f};
        const float* c = face;
        if (r > 0.84f)
            c = rim;
        else if (r > 0.60f && r < 0.68f)
            c = ring;
        // The face brightens towards its middle.
        const float shine = r < 0.84f ? 0.08f * (1.0f - r) : 0.0f;
        // The sum may pass 1 (red is 1.08 at the centre); Round clamps it before the conversion to
        // bytes.
        for (int i = 0; i < 3; ++i)
            rgb[i] = c[i] + shine;
    });
    return coin;
}

std::shared_ptr<engine::Texture2D> Disc() {
    static const std::shared_ptr<engine::Texture2D> disc =
        Round([](float, float* rgb) { rgb[0] = rgb[1] = rgb[2] = 1.0f; });
    return disc;
}

std::shared_ptr<engine::Texture2D> Head() {
    static const std::shared_ptr<engine::Texture2D> head = [] {
        auto t =
            std::make_shared<engine::Texture2D>(kSize, kSize, engine::Texture2D::Format::Rgba8);
        std::vector<std::uint8_t>& px = t->pixels();
        const float half = kSize * 0.5f;
        const float ink[3] = {0.10f, 0.09f, 0.13f};
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - half) / half;
                const float dy = (static_cast<float>(y) + 0.5f - half) / half;
                // The distance outside a square of side 1.8 with corners rounded by 0.35.
                const float round = 0.35f;
                // Signed distance, negative inside: the centre gives -0.55 - 0.35 = -0.9, and the
                // middle of a side (dx = 0.9, dy = 0) gives 0.35 - 0.35 = 0.
                const float qx = std::abs(dx) - (0.9f - round), qy = std::abs(dy) - (0.9f - round);
                const float outside = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) +
                                                std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
                                      std::min(std::max(qx, qy), 0.0f) - round;
                const float alpha = std::clamp(-outside * half, 0.0f, 1.0f);
                auto eye = [&](float cx) {
                    const float ex = (dx - cx) / 0.13f, ey = (dy + 0.05f) / 0.22f;
                    return ex * ex + ey * ey < 1.0f;
                };
                // The rim is 0.16 deep, about 5 of the 64 pixels.
                const bool inked = outside > -0.16f || eye(0.18f) || eye(0.56f);
                std::uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(std::lround((inked ? ink[c] : 1.0f) * 255));
                p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
            }
        }
        t->MarkChanged();
        return t;
    }();
    return head;
}

}  // namespace sprites
