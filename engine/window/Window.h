#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/input/SdlInput.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 540;  // window points; portrait, as the game is held on a phone
    int height = 960;
    std::string title = "Inkstride";
    bool vsync = true;
    // Ask for OpenGL ES 3.0 first (the phone's GL), core GL only where ES is not offered.
    bool preferGles = false;
};

// The game's window on SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where core GL is not
// offered): resizable, high-DPI aware, vsync when the driver allows it. While it is open the
// renderer has its GPU, the screen size follows the drawable size and screen captures read it.
class Window {
  public:
    // Opens the window; nullptr with one line saying why in *error (no display, no GL 3.3).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the window's pending events: input goes to the input feed, size changes to the
    // screen, app pause and resume to the world, closing to closeRequested. A window minimised
    // or hidden is the app going to the background (the world hears a pause and
    // onVisibilityChanged false); restored or shown again, it comes back (a resume, true).
    void PollEvents();
    std::function<void(bool visible)> onVisibilityChanged;
    bool visible() const { return visible_; }
    // Shows what was drawn this frame.
    void Present();
    // Whether the screen may blank or the screen saver start while the window is open. The
    // presenter keeps it in step with the world's screenNeverSleeps.
    void SetScreenSaverAllowed(bool allowed);
    bool screenSaverAllowed() const;

    bool closeRequested() const { return closeRequested_; }
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    bool gles() const { return gles_; }
    const std::string& glVersion() const { return glVersion_; }

  private:
    Window() = default;
    void UpdateScreenSize();
    void SetVisible(bool visible);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool closeRequested_ = false;
    bool visible_ = true;
    std::string glVersion_;
    SdlInput input_;
};

// Shows each frame at the very end of it (after end-of-frame work and screen captures); add it to
// the world as the last system.
class WindowPresenter : public FrameSystem {
  public:
    explicit WindowPresenter(Window& window) : window_(window) {}
    void EndFrame() override {
        // The game keeps the display on while it runs (a phone port does the same with its own
        // keep-screen-on call here).
        const bool allowed = !World::Current().screenNeverSleeps;
        if (allowed != window_.screenSaverAllowed()) window_.SetScreenSaverAllowed(allowed);
        window_.Present();
    }

  private:
    Window& window_;
};

}  // namespace engine
