/*
 * Turns an RgbaImage into PNG bytes held in memory, with stb's own file output compiled out.
 */
#include "engine/platform/PngWrite.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> png;
    // The encoder reads height rows of width * 4 bytes, so the buffer must match exactly: a 2 x 3
    // image needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return png;
    }
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(),
                               image.width * 4) == 0) {
        png.clear();
    }
    return png;
}

}  // namespace engine
