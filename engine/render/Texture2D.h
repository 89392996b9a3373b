#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Pixels for drawing: an RGBA picture (material textures, UI images) or a one-channel coverage
// map (font atlases). Rows run bottom to top, as texture coordinates do (v = 0 is the bottom row).
// The renderer uploads it when it first draws it and again after MarkChanged.
class Texture2D {
  public:
    enum class Format { Rgba8, Alpha8 };

    Texture2D(int width, int height, Format format);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // A texture whose pixels are painted by `paint` the first time anything reads them (the
    // renderer when it first draws it, a test that looks at it). Until then it holds no pixel
    // memory, so a catalogue can name thousands of pictures and pay only for those it shows.
    static std::shared_ptr<Texture2D> Deferred(int width, int height, Format format,
                                               std::function<void(Texture2D&)> paint);

    // Reads a PNG or JPEG file; nullptr with the reason in *error when it cannot.
    static std::shared_ptr<Texture2D> Load(const std::string& path, std::string* error);
    // The texture for a file, read once and shared (nullptr when it cannot be read; the reason is
    // logged the first time).
    static std::shared_ptr<Texture2D> Cached(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerPixel() const { return format_ == Format::Rgba8 ? 4 : 1; }
    std::vector<std::uint8_t>& pixels() {
        if (paint_) PaintNow();
        return pixels_;
    }
    const std::vector<std::uint8_t>& pixels() const {
        if (paint_) PaintNow();
        return pixels_;
    }
    // False while a deferred texture has not been painted yet.
    bool painted() const { return !paint_; }
    // Call after changing the pixels so that the next draw uploads them again.
    void MarkChanged() { ++version_; }
    // For a texture only ever drawn (a font atlas): once uploaded, the GPU holds the one copy and
    // pixels() is empty. Headless, nothing is uploaded and the pixels stay.
    void ReleasePixelsOnUpload() { releaseOnUpload_ = true; }
    // Called by the renderer after it uploaded the pixels.
    void Uploaded() const;
    // True when the pixels were let go of and the current GL context has no copy of them: fill
    // pixels() again (and MarkChanged) before the next draw.
    bool NeedsPixels() const;
    unsigned long version() const { return version_; }

    // The GPU copy, kept by the renderer.
    struct GpuState {
        unsigned name = 0;
        unsigned long version = 0;
        unsigned epoch = 0;  // the GL context the name belongs to
    };
    GpuState& gpu() const { return gpu_; }

  private:
    struct DeferTag {};
    Texture2D(int width, int height, Format format, DeferTag);
    void PaintNow() const;

    int width_;
    int height_;
    Format format_;
    // Mutable so that the renderer, which sees textures as const, can paint them when it first
    // draws them and let go of them once uploaded.
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::function<void(Texture2D&)> paint_;
    unsigned long version_ = 1;
    bool releaseOnUpload_ = false;
    mutable GpuState gpu_;
};

}  // namespace engine
