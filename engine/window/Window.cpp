/*
 * Opens the one SDL window with its GL context, feeds its events to the rest of the engine and
 * tears everything down again. Open starts SDL, creates the window, gets a context of either GL
 * kind, then hands over to the renderer and the screen reader; each step relies on the one before.
 * PollEvents then sorts pending events into close requests, screen size, visibility and input, and
 * Present swaps the buffers. The destructor undoes Open in reverse, also when Open gives up
 * halfway.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Gpu.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Sets the profile and version before creating the context, because SDL reads these attributes at
// creation. With gles it asks for ES 3.0, otherwise for core 3.3. The result is null on failure,
// and the attributes stay set, so a second try has to set all three again, as this does.
SDL_GLContext TryContext(SDL_Window* window, bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    return SDL_GL_CreateContext(window);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& requested, std::string* error) {
    // A copy, because the browser build overrides the caller's size and GL preference.
    WindowOptions options = requested;
#ifdef __EMSCRIPTEN__
    // In a page the window is the page: WebGL2 (OpenGL ES 3.0) on a canvas that fills the
    // browser's window at the device's pixel ratio; SDL keeps it so when the page is resized or
    // the phone is turned.
    options.preferGles = true;
    options.width = EM_ASM_INT({ return window.innerWidth; });
    options.height = EM_ASM_INT({ return window.innerHeight; });
#endif
    // Every failure leaves through here. The caller may pass a null error when the reason does not
    // matter.
    auto fail = [&](std::string why) -> std::unique_ptr<Window> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Stops SDL from making touch events out of mouse events and the reverse, so one press does
    // not arrive twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a Wayland display only X11 can serve; asking Wayland anyway prints its own error.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A driver named in the environment wins, and an empty variable counts as unset. The hint has
    // to be set before SDL_Init, which picks the driver.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((!wayland || !*wayland) && (!chosen || !*chosen)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display to open a window on (") + SDL_GetError() + ")");
    // Without a display SDL falls back to drawing nowhere; that is only wanted when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return fail("no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)");
    }

    // The buffer format has to be requested before SDL_CreateWindow, since the window's pixel
    // format is chosen from it.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    std::unique_ptr<Window> w(new Window());
    // The size is raised to at least 1 x 1, so a width of 0 still asks for a valid window.
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height),
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        return fail("the window cannot be opened (" + why + ")");
    }
    SDL_GLContext ctx = TryContext(w->window_, options.preferGles);
    // gles_ records what was obtained, not what was preferred. With preferGles false and core 3.3
    // refused, this line gives false; the second try asks for ES, and if that succeeds gles_
    // becomes true.
    w->gles_ = options.preferGles && ctx != nullptr;
    if (!ctx) {
        ctx = TryContext(w->window_, !options.preferGles);
        w->gles_ = !options.preferGles && ctx != nullptr;
    }
    if (!ctx) {
        // The message is copied first, as the SDL calls below may replace or clear it.
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(w->window_);
        // The destructor of w still runs on return; the null pointer keeps it from destroying the
        // window a second time.
        w->window_ = nullptr;
        SDL_Quit();
        return fail("no OpenGL 3.3 or OpenGL ES 3.0 context (" + why + ")");
    }
    w->context_ = ctx;
    // glGetString and the renderer's start-up both need a current context.
    SDL_GL_MakeCurrent(w->window_, ctx);
    // Vsync when the driver offers it; the frame cap keeps 60 fps either way.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info("vsync is not available; the frame cap alone keeps the pace");
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->glVersion_ = version ? version : "?";
    std::string gpuError;
    // From here on w owns the window and the context, so a plain return is enough: its destructor
    // releases both.
    if (!gpu::ContextCreated(w->gles_, &gpuError))
        return fail("the renderer cannot start: " + gpuError);
    // Has to come before the log line, which reads the size back from Screen.
    w->UpdateScreenSize();
    SetScreenReader([] { return CaptureWholeScreen(); });
    Log::InfoF("window open: {} x {} pixels, GL {}", Screen::width(), Screen::height(),
               w->glVersion_);
    return w;
}

// The order matters: captures stop first, the renderer is told while the context still exists, and
// the context goes before its window. The null checks cover a window that was only partly opened.
Window::~Window() {
    SetScreenReader({});
    gpu::ContextLost();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Size in pixels, which on a high-DPI display exceeds windowSize: 540 x 960 points at a ratio of 2
// are 1080 x 1920 pixels.
glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void Window::UpdateScreenSize() {
    const glm::ivec2 d = drawableSize();
    Screen::SetSize(d.x, d.y);
}

// Acts only on a real change, so a window that reports both minimised and hidden pauses the world
// once. visible_ is updated before the callback, which can therefore read the new state.
void Window::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (World::HasCurrent()) World::Current().SetAppPaused(!visible);
    if (onVisibilityChanged) onVisibilityChanged(visible);
}

void Window::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScreenSize();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    SetVisible(false);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    SetVisible(true);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                // The app events go straight to the world and leave visible_ and
                // onVisibilityChanged alone. Without a current world there is nothing to pause.
                if (World::HasCurrent()) World::Current().SetAppPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (World::HasCurrent()) World::Current().SetAppPaused(false);
                break;
            default:
                // Both sizes are read anew for each event, so input is handled with the current
                // ratio of points to pixels even right after a resize.
                input_.Handle(e, windowSize(), drawableSize());
                break;
        }
    }
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

void Window::SetScreenSaverAllowed(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

bool Window::screenSaverAllowed() const {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

}  // namespace engine
