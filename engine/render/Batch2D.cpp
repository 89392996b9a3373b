/*
 * Collects screen-space triangles in one shared State and draws them with a single shader program.
 * A pass runs from Begin to End; outside it the other drawing calls return at once. Changing the
 * clip or the texture first flushes the triangles gathered under the old setting, which keeps the
 * drawing order intact. The GL objects are made at the first Begin and again whenever the GPU
 * epoch changes. All of it is static state without a lock.
 */
#include "engine/render/Batch2D.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Gpu.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Maps pixels to GL's -1..1 range: on a screen 800 wide, x = 0 gives -1, 400 gives 0 and 800 gives
// 1.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uCoverage is 0 or 1, so mix picks either the texel or white with the red channel as alpha. One
// program thus serves both texture formats.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = vColor * mix(t, vec4(1.0, 1.0, 1.0, t.r), uCoverage);
}
)";

struct State {
    unsigned epoch = 0;
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uScreen = -1, uCoverage = -1, uTex = -1;
    bool active = false;
    bool failed = false;
    std::vector<Vertex2D> vertices;
    const Texture2D* texture = nullptr;
    std::optional<glm::ivec4> clip;
    std::size_t triangles = 0, draws = 0, lastTriangles = 0, lastDraws = 0;
};
State g;

// Makes the program and vertex layout for the current GL context, or keeps those of the same
// epoch. The attribute numbers 0, 1 and 2 must match the layout locations in kVertex.
bool Prepare() {
    if (!gpu::Available() || g.failed) return false;
    if (g.program != 0 && g.epoch == gpu::Epoch()) return true;
    std::string error;
    g.program = gpu::BuildProgram(kVertex, kFragment, &error);
    if (!g.program) {
        Log::ErrorF("the canvas shader does not build: {}", error);
        // Remembered for good, so a broken shader is logged once and not at every Begin.
        g.failed = true;
        return false;
    }
    g.epoch = gpu::Epoch();
    g.uScreen = glGetUniformLocation(g.program, "uScreen");
    g.uCoverage = glGetUniformLocation(g.program, "uCoverage");
    g.uTex = glGetUniformLocation(g.program, "uTex");
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizei stride = sizeof(Vertex2D);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);
    return true;
}

void Flush() {
    if (!g.active || g.vertices.empty()) return;
    if (g.clip) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative size and would keep the previous scissor box, so such a clip
        // becomes an empty one.
        glScissor(g.clip->x, g.clip->y, std::max(0, g.clip->z), std::max(0, g.clip->w));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    const bool coverage = g.texture && g.texture->format() == Texture2D::Format::Alpha8;
    // TextureName may upload and bind on the active unit, which is why unit 0 is selected
    // beforehand.
    glBindTexture(GL_TEXTURE_2D, g.texture ? gpu::TextureName(*g.texture) : gpu::WhiteTexture());
    glUniform1f(g.uCoverage, coverage ? 1.0f : 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex2D)),
                 g.vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.vertices.size()));
    g.triangles += g.vertices.size() / 3;
    ++g.draws;
    g.vertices.clear();
}

}  // namespace

bool Batch2D::Begin() {
    if (!Prepare()) return false;
    g.active = true;
    g.vertices.clear();
    g.texture = nullptr;
    g.clip.reset();
    g.triangles = g.draws = 0;
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque target leaves it opaque: source
    // alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.program);
    glUniform2f(g.uScreen, static_cast<float>(Screen::width()),
                static_cast<float>(Screen::height()));
    glUniform1i(g.uTex, 0);
    glBindVertexArray(g.vao);
    return true;
}

void Batch2D::SetClip(const std::optional<glm::ivec4>& rect) {
    if (!g.active || rect == g.clip) return;
    Flush();
    g.clip = rect;
}

void Batch2D::SetTexture(const Texture2D* texture) {
    if (!g.active || texture == g.texture) return;
    Flush();
    // Only the pointer is kept, so the texture must live until its triangles are flushed.
    g.texture = texture;
}

void Batch2D::AddTriangles(const Vertex2D* vertices, std::size_t count) {
    if (!g.active) return;
    g.vertices.insert(g.vertices.end(), vertices, vertices + count);
}

void Batch2D::End() {
    if (!g.active) return;
    Flush();
    g.active = false;
    // Published only here, so during a pass the getters still report the previous one.
    g.lastTriangles = g.triangles;
    g.lastDraws = g.draws;
    // A scissor left on would also cut later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

std::size_t Batch2D::lastTriangleCount() {
    return g.lastTriangles;
}
std::size_t Batch2D::lastDrawCount() {
    return g.lastDraws;
}

}  // namespace engine
