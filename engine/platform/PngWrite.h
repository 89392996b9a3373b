#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/Image.h"

namespace engine {

// Encodes the image as PNG. An image without pixels gives no bytes.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

}  // namespace engine
