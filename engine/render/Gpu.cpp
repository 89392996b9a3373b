/*
 * Makes and caches the GL objects that drawing needs: shader programs, a white texture, and GPU
 * copies of textures and meshes. ContextCreated starts a new epoch, and ContextLost ends the use
 * of its names. TextureName and MeshArray compare the version they last uploaded with the current
 * one and upload again only on a difference. A texture carries its own GL state, while mesh copies
 * live in a map here, which PruneMeshes clears of dead meshes. All of it needs the context to be
 * current on the calling thread.
 */
#include "engine/render/Gpu.h"

#include <epoxy/gl.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Texture2D.h"

namespace engine::gpu {
namespace {

struct MeshCopy {
    // Weak, so the cache does not keep a mesh alive and can tell when it has died.
    std::weak_ptr<const Mesh> mesh;
    unsigned long version = 0;
    // A vao of 0 means there is no usable copy.
    GLuint vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
};

bool g_available = false;
bool g_gles = false;
// The first context gets epoch 1; a name stored with another epoch counts as stale.
unsigned g_epoch = 0;
GLuint g_white = 0;
// Each mesh's copy as it is, and a smooth-shaded copy for renderers that ask for one.
std::map<std::pair<const Mesh*, bool>, MeshCopy> g_meshes;

void FreeMesh(MeshCopy& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    // Zeroed names make a second call harmless and force MeshArray to upload again.
    m.vao = m.vbo = m.ebo = 0;
}

GLuint Compile(GLenum kind, const char* body, std::string* error) {
    // GLSL wants the version directive before any other code, so it is put in front of the body
    // here and must not be in the body too.
    const std::string source = std::string(ShaderVersionLine()) + body;
    const char* text = source.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool Available() {
    return g_available;
}

unsigned Epoch() {
    return g_epoch;
}

const char* ShaderVersionLine() {
    // ES fragment shaders have no default precision for floats, so the ES variant declares one.
    return g_gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
}

bool ContextCreated(bool gles, std::string* error) {
    g_gles = gles;
    ++g_epoch;
    g_available = true;
    // The copies are dropped without GL deletes: their names belong to an earlier context, and the
    // same numbers may come to name objects of the new one.
    g_meshes.clear();
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g_white);
    glBindTexture(GL_TEXTURE_2D, g_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    (void)error;
    return true;
}

void ContextLost() {
    // These deletes need the old context still current, so this must run before the window
    // destroys it.
    for (auto& [key, copy] : g_meshes)
        FreeMesh(copy);
    g_meshes.clear();
    if (g_white) glDeleteTextures(1, &g_white);
    g_white = 0;
    g_available = false;
}

unsigned BuildProgram(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them once the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

unsigned WhiteTexture() {
    return g_white;
}

// Gives the cached name when context and version both match. That path binds nothing, while an
// upload leaves the texture bound, so callers must bind the name themselves.
unsigned TextureName(const Texture2D& texture) {
    if (!g_available) return 0;
    Texture2D::GpuState& g = texture.gpu();
    if (g.name != 0 && g.epoch == g_epoch && g.version == texture.version()) return g.name;
    // Changed pixels keep their name and only refill it; a new name is made just for a first
    // upload or a new context.
    if (g.name == 0 || g.epoch != g_epoch) {
        GLuint name = 0;
        glGenTextures(1, &name);
        g.name = name;
        g.epoch = g_epoch;
    }
    glBindTexture(GL_TEXTURE_2D, g.name);
    // Rows are packed without padding. A one-channel texture 5 pixels wide has 5-byte rows, where
    // GL's default alignment of 4 would step 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pixels that were let go of (or do not fill the texture) are never read past their end.
    const size_t bytes = static_cast<size_t>(texture.width()) * texture.height() *
                         static_cast<size_t>(texture.bytesPerPixel());
    // A 4 x 4 Rgba8 texture needs 64 bytes. With fewer, GL gets a null pointer and allocates the
    // storage without filling it.
    const void* data = texture.pixels().size() >= bytes ? texture.pixels().data() : nullptr;
    if (texture.format() == Texture2D::Format::Rgba8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture.width(), texture.height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, data);
    }
    // No mipmaps are uploaded, and GL's default minifying filter expects them, so it has to be
    // replaced.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = texture.version();
    // Called after glTexImage2D, which has copied the pixels by the time it returns.
    texture.Uploaded();
    return g.name;
}

unsigned MeshArray(const std::shared_ptr<const Mesh>& mesh, int* indexCount, bool smooth) {
    *indexCount = 0;
    if (!g_available || !mesh) return 0;
    MeshCopy& copy = g_meshes[{mesh.get(), smooth}];
    // The version alone is not enough: a new mesh can sit at a dead one's address with an equal
    // version, which the expired test catches.
    if (copy.vao != 0 && copy.version == mesh->version() && !copy.mesh.expired()) {
        *indexCount = copy.indexCount;
        return copy.vao;
    }
    // A new mesh at the address of a dead one, or changed data: upload again.
    FreeMesh(copy);
    copy.mesh = mesh;
    copy.version = mesh->version();
    copy.indexCount = 0;

    const auto& v = mesh->vertices();
    const std::vector<glm::vec3> smoothed =
        smooth ? mesh->SmoothNormals() : std::vector<glm::vec3>();
    const auto& n = smooth ? smoothed : mesh->normals();
    const auto& uv = mesh->uv();
    std::vector<int> tris;
    tris.reserve(mesh->triangles().size());
    const auto& t = mesh->triangles();
    // Incomplete triples at the end and triangles with an index outside the vertices are left out,
    // so the GPU does not fetch past the vertex buffer. With 4 vertices, (1, 2, 3) stays and (2,
    // 3, 4) goes.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        bool ok = true;
        for (size_t k = 0; k < 3; ++k)
            ok = ok && t[i + k] >= 0 && static_cast<size_t>(t[i + k]) < v.size();
        if (ok) tris.insert(tris.end(), {t[i], t[i + 1], t[i + 2]});
    }
    // The copy keeps vao 0 here, so the next call looks at the mesh again.
    if (v.empty() || tris.empty()) return 0;

    // Interleaved: position, normal, uv.
    std::vector<float> data;
    data.reserve(v.size() * 8);
    for (size_t i = 0; i < v.size(); ++i) {
        // Vertices beyond the end of the normals or texture coordinates get a normal along -z and
        // coordinates (0, 0), which keeps all vertices the same size.
        const glm::vec3 nn = i < n.size() ? n[i] : glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec2 tc = i < uv.size() ? uv[i] : glm::vec2(0.0f);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tc.x, tc.y});
    }
    glGenVertexArrays(1, &copy.vao);
    glBindVertexArray(copy.vao);
    glGenBuffers(1, &copy.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, copy.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // Eight floats make 32 bytes: position at 0, normal at 12, texture coordinates at 24. Shaders
    // must use the same locations 0, 1 and 2.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glGenBuffers(1, &copy.ebo);
    // The vertex array records this binding, so it must be bound now and unbound before the index
    // buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, copy.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(int)),
                 tris.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    copy.indexCount = static_cast<int>(tris.size());
    *indexCount = copy.indexCount;
    return copy.vao;
}

// MeshArray replaces a dead mesh's copy only if its address comes up again; this frees the others.
// After ContextLost the map is empty, so no GL call is made.
void PruneMeshes() {
    for (auto it = g_meshes.begin(); it != g_meshes.end();) {
        if (it->second.mesh.expired()) {
            FreeMesh(it->second);
            it = g_meshes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gpu
