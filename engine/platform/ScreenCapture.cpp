/*
 * Holds the one installed screen reader and calls it on request; while it is empty, captures give
 * nothing.
 */
#include "engine/platform/ScreenCapture.h"

namespace engine {

namespace {
ScreenReader& Reader() {
    static ScreenReader reader;
    return reader;
}
}  // namespace

void SetScreenReader(ScreenReader reader) {
    Reader() = std::move(reader);
}

std::optional<RgbaImage> CaptureScreen() {
    if (!Reader()) return std::nullopt;
    return Reader()();
}

}  // namespace engine
