// PNG decoding for the tests that look at cover images.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
