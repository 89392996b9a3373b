// Off-screen drawing for the renderer: one camera into a picture.

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/Gpu.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Gives false, leaving the picture as it was, for a format other than Rgba8 or when Prepare or the
// frame buffer fails. The frame buffer and its two render buffers live for this one call; the
// pixels reach target by a read back into its own memory.
bool Renderer::RenderToTexture(const Camera& camera, Texture2D& target) {
    if (target.format() != Texture2D::Format::Rgba8 || !Prepare()) return false;
    const int w = target.width(), h = target.height();
    GLint previous = 0;
    // Remembered because the caller may be drawing into a frame buffer of its own; it is bound
    // again before the temporary one is deleted.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The camera measures its viewport against the screen: make the screen the picture for
        // the length of the drawing.
        const int screenW = Screen::width(), screenH = Screen::height();
        Screen::SetSize(w, h);
        DrawCamera(camera);
        // Put back before the closing glViewport, which reads the screen's size again.
        Screen::SetSize(screenW, screenH);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        // Rows are written end to end, without padding between them.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, target.pixels().data());
        // Comes after the read, once the new pixels are in place.
        target.MarkChanged();
    } else {
        Log::Error("an off-screen frame buffer cannot be made");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fbo);
    glViewport(0, 0, Screen::width(), Screen::height());
    return complete;
}

}  // namespace engine
