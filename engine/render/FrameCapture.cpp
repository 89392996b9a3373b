/*
 * Reads drawn pixels back from GL into a top-down image, and writes images to disk as PNG. Reading
 * takes whichever framebuffer is bound for reading at the time, so it belongs after drawing and
 * before the buffers are swapped.
 */
#include "engine/render/FrameCapture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/PngWrite.h"
#include "engine/render/Gpu.h"
#include "engine/render/Screen.h"

namespace engine {

std::optional<RgbaImage> CaptureScreenRegion(int x, int y, int width, int height) {
    if (!gpu::Available()) return std::nullopt;
    // Both edges are clamped rather than the size, so x = -10 with width 30 covers 0 to 20 and
    // gives an image 20 wide.
    const int x0 = std::clamp(x, 0, Screen::width()), y0 = std::clamp(y, 0, Screen::height());
    const int x1 = std::clamp(x + width, 0, Screen::width());
    const int y1 = std::clamp(y + height, 0, Screen::height());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<std::uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    // Rows must arrive without padding, since the buffer holds exactly w * 4 bytes for each.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    RgbaImage image(w, h);
    // GL hands the bottom row first; the image wants the top row first.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // With h = 3, image row 0 comes from GL row 2 and row 2 from GL row 0.
    for (int row = 0; row < h; ++row)
        std::memcpy(image.pixels.data() + static_cast<size_t>(row) * rowBytes,
                    bottomUp.data() + static_cast<size_t>(h - 1 - row) * rowBytes, rowBytes);
    return image;
}

std::optional<RgbaImage> CaptureWholeScreen() {
    return CaptureScreenRegion(0, 0, Screen::width(), Screen::height());
}

bool WritePngFile(const std::string& path, const RgbaImage& image, std::string* error) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty()) {
        if (error) *error = "the image is empty";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only on closing, so that result counts too. The file is
    // closed even after a short write.
    const bool closed = std::fclose(f) == 0;
    if (!(ok && closed)) {
        if (error) *error = "the file could not be written in full";
        return false;
    }
    return true;
}

}  // namespace engine
