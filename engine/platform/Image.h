#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// An 8-bit RGBA image, rows from top to bottom, 4 bytes per pixel without padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    // A width x height image with every pixel set to `fill` (RGBA packed as 0xRRGGBBAA).
    RgbaImage(int w, int h, std::uint32_t fill = 0x000000FF) {
        if (w <= 0 || h <= 0) return;
        width = w;
        height = h;
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(fill >> 24);
            pixels[i + 1] = static_cast<std::uint8_t>(fill >> 16);
            pixels[i + 2] = static_cast<std::uint8_t>(fill >> 8);
            pixels[i + 3] = static_cast<std::uint8_t>(fill);
        }
    }

    std::uint8_t* Pixel(int x, int y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace engine
