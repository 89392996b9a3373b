/*
 * Decodes an image file into a Picture with stb_image, whose implementation is compiled into this
 * source file with static linkage.
 */
#include "tests/render/Picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace test_picture {

Picture Load(const std::string& png) {
    Picture p;
    int n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, matching the size copied below.
    unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &n, 4);
    if (!data) return Picture{};
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

}  // namespace test_picture
