#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

// A screenshot read back for checks: RGBA rows from the top, read with the origin at the bottom
// left like screen positions.
namespace test_picture {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // The pixel at (x, y) screen pixels from the bottom left.
    glm::ivec3 Pixel(int x, int y) const {
        const unsigned char* p =
            rgba.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

// An empty picture (width 0) when the file cannot be read.
Picture Load(const std::string& png);

}  // namespace test_picture
