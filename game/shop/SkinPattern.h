#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

// A skin's pattern as the catalogue describes it. Every kind but the gradient tiles seamlessly,
// so the picture can repeat over a body or along a leg.
//   "stripes":  bands cycling through the colours; `count` repeats per tile, `direction`
//               "horizontal", "vertical" or "diagonal".
//   "checks":   a board of `count` x `count` cells in the first two colours.
//   "dots":     dots of the second colour on the first, `count` per row, `size` the radius as a
//               fraction of the cell; every other row shifted half a cell when `count` is even.
//   "gradient": the colours blended in order, bottom to top ("vertical") or left to right.
//   "zigzag":   chevron bands cycling through the colours, `count` of them per tile.
//   "waves":    wavy bands cycling through the colours, `count` of them per tile.
struct SkinPattern {
    std::string kind;
    std::vector<glm::vec4> colors;
    int count = 4;
    std::string direction = "horizontal";
    float size = 0.3f;
};

// The pattern kinds MakePatternTexture knows.
const std::vector<std::string>& PatternKinds();

// A square picture of `pixels` x `pixels` of the pattern, its edges smoothed; painted the first
// time its pixels are read, so unseen skins cost no memory.
std::shared_ptr<engine::Texture2D> MakePatternTexture(const SkinPattern& pattern, int pixels = 128);
// A square picture of one colour (the icon of a skin without a pattern where no window draws),
// painted on first read like the patterns.
std::shared_ptr<engine::Texture2D> MakeSwatchTexture(glm::vec4 color, int pixels = 16);
