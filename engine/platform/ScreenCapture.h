#pragma once

#include <functional>
#include <optional>

#include "engine/platform/Image.h"

namespace engine {

// Reads the pixels the window shows now (rows top to bottom), or nothing when there is no screen
// to read, as in a headless run. The renderer installs the reader when it opens its window.
using ScreenReader = std::function<std::optional<RgbaImage>()>;

// Installs (or, with an empty function, removes) the screen reader.
void SetScreenReader(ScreenReader reader);

// The screen's pixels, or nothing without a screen reader.
std::optional<RgbaImage> CaptureScreen();

}  // namespace engine
