/*
 * Keeps a picture's pixels in memory beside the GL texture made from them, and fills those pixels
 * from zeroes, a deferred painter or an image file. A deferred texture holds only its size and
 * painter until PaintNow runs. After an upload the pixels may be dropped, and NeedsPixels then
 * tells whether they must be supplied again. Context epochs decide whether a GL name still counts.
 */
#include "engine/render/Texture2D.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/render/Gpu.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include <epoxy/gl.h>

namespace engine {

Texture2D::Texture2D(int width, int height, Format format)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), format_(format) {
    // The cast comes first so the product is worked out in size_t: 30000 x 30000 x 4 is 3.6
    // billion, too large for a 32-bit int.
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

Texture2D::Texture2D(int width, int height, Format format, DeferTag)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), format_(format) {}

std::shared_ptr<Texture2D> Texture2D::Deferred(int width, int height, Format format,
                                               std::function<void(Texture2D&)> paint) {
    std::shared_ptr<Texture2D> tex(new Texture2D(width, height, format, DeferTag{}));
    if (paint)
        tex->paint_ = std::move(paint);
    else
        tex->pixels_.assign(static_cast<size_t>(tex->width_) * tex->height_ * tex->bytesPerPixel(),
                            0);
    return tex;
}

void Texture2D::PaintNow() const {
    // Cleared before painting, so that the painter reads and writes the pixels like any owner.
    auto paint = std::move(paint_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly;
    // NeedsPixels tests it.
    paint_ = nullptr;
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
    paint(const_cast<Texture2D&>(*this));
}

Texture2D::~Texture2D() {
    // A name from a context that is gone must not be freed in the current one.
    if (gpu_.name != 0 && gpu::Available() && gpu_.epoch == gpu::Epoch()) {
        GLuint name = gpu_.name;
        glDeleteTextures(1, &name);
    }
}

void Texture2D::Uploaded() const {
    if (!releaseOnUpload_) return;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

// True only when no pixels, no waiting painter and no GL texture of the current context remain, as
// after a context loss following a release.
bool Texture2D::NeedsPixels() const {
    if (paint_ || !pixels_.empty()) return false;
    return gpu_.name == 0 || !gpu::Available() || gpu_.epoch != gpu::Epoch();
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // stb_image gives the top row first; GL expects the bottom one.
    stbi_set_flip_vertically_on_load(1);
    // The 4 forces RGBA whatever the file holds; n receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot read";
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h, Format::Rgba8);
    std::copy(data, data + static_cast<size_t>(w) * h * 4, tex->pixels().begin());
    stbi_image_free(data);
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::Cached(const std::string& path) {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::string error;
    auto tex = Load(path, &error);
    if (!tex) Log::WarningF("texture '{}' cannot be read: {}", path, error);
    // Failures are stored as null too, so a bad path is tried and logged once.
    cache[path] = tex;
    return tex;
}

}  // namespace engine
