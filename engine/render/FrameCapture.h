#pragma once

#include <optional>
#include <string>

#include "engine/platform/Image.h"

namespace engine {

// Reads what has been drawn in this frame, before it is shown: the region whose bottom-left corner
// is (x, y) in screen pixels (origin at the bottom left) and whose size is width x height, cut to
// the screen. The image's rows run from top to bottom like every RgbaImage, so row 0 is the
// region's top row. Nothing without a GPU (headless) or for an empty region.
std::optional<RgbaImage> CaptureScreenRegion(int x, int y, int width, int height);
// The whole screen.
std::optional<RgbaImage> CaptureWholeScreen();

// Writes the image as a PNG file; false with the reason in *error.
bool WritePngFile(const std::string& path, const RgbaImage& image, std::string* error);

}  // namespace engine
