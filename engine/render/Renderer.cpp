/*
 * Draws the current world with OpenGL, one pass per enabled camera in order of depth. Prepare gets
 * the shader programs, which renderers of one context share, and sets up this renderer's own
 * ribbon buffer. DrawCamera then fills the shadow map, draws opaque meshes, the sky, lines and
 * trails, and last the see-through meshes with particles slotted between them from far to near.
 * That order matters, because each blended layer needs what lies behind it to be in the picture
 * already. Lines, trails and particles share one vertex list, which is filled, uploaded and drawn
 * twice per camera.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionFade.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// Besides the world position and normal, the mesh's own untransformed ones are passed on, so a
// projected texture and the faded box edges stay fixed to the mesh however it is placed. The
// outline changes only the world position; the shadow position is taken after that change.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uOutline;
uniform vec3 uEye;
uniform vec3 uViewForward;
uniform float uOrthographic;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vShadow;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vLocal = aPos;
    vLocalNormal = aNormal;
    vec4 world = uModel * vec4(aPos, 1.0);
    if (uOutline > 0.0) {
        // The outline's hull: grown along the normals, then slid back along the sight line (which
        // keeps where it lands on the screen) so the mesh itself covers all but its rim.
        float len = length(vNormal);
        if (len > 1e-6) world.xyz += vNormal / len * uOutline;
        vec3 sight = world.xyz - uEye;
        world.xyz += uOrthographic > 0.5 ? uViewForward * 0.3 : sight * (0.3 / max(length(sight), 1e-3));
    }
    vWorld = world.xyz;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

// Outline fragments leave at once with their flat colour, without light or fog. An unlit surface
// takes its base colour in place of the lit one, but still gets fog. For faded edges of 2 pixels,
// points up to 1 pixel from two sides are full edge and the effect is gone at 2; with a base alpha
// of 0.25 the faces drop to 0.075 and the edges rise to 0.4.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEye;
uniform vec3 uViewForward;
uniform float uOrthographic;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform sampler2D uTex;
uniform float uProjected;
uniform float uTexScale;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uRim;
uniform float uEmission;
uniform float uOutline;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uEdgePixels;
uniform vec3 uBoundsLo;
uniform vec3 uBoundsHi;
uniform vec4 uFog;
uniform vec2 uFogRange;
out vec4 fragColor;
// How much of the light reaches this point: nine filtered looks into the shadow map (each one
// already blends four texels), so the shadow's edge is soft even on software GL.
float Lit(vec3 n) {
    if (uShadowStrength <= 0.0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Surfaces that face away from the light are in their own shade: no acne from them.
    float facing = dot(n, -uLightDir);
    if (facing <= 0.0) return 1.0 - uShadowStrength;
    float bias = 0.0015 + 0.003 * (1.0 - facing);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - bias));
    return 1.0 - uShadowStrength * (1.0 - sum / 9.0);
}
// The texture projected along the mesh's own axes, each face taking the axis it faces most.
vec4 Projected() {
    vec3 w = abs(vLocalNormal);
    w = w * w * w * w;
    float sum = w.x + w.y + w.z;
    w = sum > 1e-6 ? w / sum : vec3(0.0, 0.0, 1.0);
    vec3 p = vLocal * uTexScale + 0.5;
    return texture(uTex, fract(p.zy)) * w.x + texture(uTex, fract(p.xz)) * w.y +
           texture(uTex, fract(p.xy)) * w.z;
}
void main() {
    if (uOutline > 0.0) {
        fragColor = uColor;
        return;
    }
    vec4 base = uColor * (uProjected > 0.5 ? Projected() : texture(uTex, vUv));
    float len = length(vNormal);
    // Faces are seen and lit from both sides (leg meshes mix their windings): the side that faces
    // the camera is the one lit.
    float diffuse = 1.0;
    float highlight = 0.0;
    vec3 ambient = uAmbient;
    vec3 rim = vec3(0.0);
    if (len > 1e-6) {
        vec3 n = vNormal / len;
        vec3 toEye = normalize(mix(uEye - vWorld, -uViewForward, uOrthographic));
        if (dot(n, toEye) < 0.0) n = -n;
        // The sky lights what faces up a little more than what faces the ground.
        ambient *= 0.85 + 0.15 * n.y;
        float light = uUnlit > 0.5 ? 1.0 : Lit(n);
        diffuse = max(dot(n, -uLightDir), 0.0) * light;
        if (uSpecular > 0.0 && diffuse > 0.0) {
            vec3 h = normalize(toEye - uLightDir);
            highlight = uSpecular * pow(max(dot(n, h), 0.0), uShininess) * light;
        }
        float edge = 1.0 - max(dot(n, toEye), 0.0);
        rim = uRim * edge * edge * edge;
    }
    vec3 lit = base.rgb * (ambient + uLightColor * diffuse + uEmission) + uLightColor * highlight + rim;
    fragColor = vec4(mix(lit, base.rgb, uUnlit), base.a);
    if (uFog.a > 0.0) {
        float far = smoothstep(uFogRange.x, uFogRange.y, length(vWorld - uEye));
        fragColor.rgb = mix(fragColor.rgb, uFog.rgb, uFog.a * far);
    }
    if (uEdgePixels > 0.0) {
        // How many pixels this point lies from the bounds box's sides, along each axis; where it
        // is near two of them it is on an edge of the box.
        vec3 d = min(vLocal - uBoundsLo, uBoundsHi - vLocal) / max(fwidth(vLocal), vec3(1e-6));
        vec3 near = 1.0 - smoothstep(vec3(uEdgePixels - 1.0), vec3(uEdgePixels), d);
        float e = max(min(near.x, near.y), max(min(near.x, near.z), min(near.y, near.z)));
        // The edges no more than half solid, so a walker behind one still shows through it.
        fragColor = vec4(mix(fragColor.rgb, fragColor.rgb * 0.8, e),
                         mix(base.a * 0.3, min(0.4, base.a * 1.6), e));
    }
}
)";

// Positions arrive in world space, already turned to the camera by the code that fills the list,
// so there is no model matrix here.
const char* kRibbonVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vCorner;
void main() {
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Within 0.55 of the middle a fleck keeps its full alpha and at 1 it is gone. The square's corners
// lie at about 1.41, so they are invisible and the square reads as a disc.
const char* kRibbonFragment = R"(
in vec4 vColor;
in vec2 vCorner;
out vec4 fragColor;
// Ribbons have their corner at 0 and are solid; a particle's square fades out from its solid
// middle to a soft round edge.
void main() {
    float r = length(vCorner);
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, r)));
}
)";

// Depth only, from the light.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightModel;
void main() { gl_Position = uLightModel * vec4(aPos, 1.0); }
)";
// Nothing to output: the target has no colour buffer, and the depth is written without help from
// the shader.
const char* kShadowFragment = R"(
void main() {}
)";

// The sky: one triangle over the whole viewport, the horizon colour at the bottom blending into
// the sky colour at the top.
const char* kSkyVertex = R"(
out vec2 vClip;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vClip = p * 2.0 - 1.0;
    gl_Position = vec4(vClip, 1.0, 1.0);
}
)";
// Each pixel's view direction comes from its points on the near and far planes, so the sky turns
// with the camera and ignores where it stands. The wave counts in Ridge are whole numbers for the
// k values used (0 and 1), so the hills join without a seam all round. Their three weights add up
// to 1, which keeps a ridge between 0 and twice its base. The near range is mixed in after the far
// one and so covers it.
const char* kSkyFragment = R"(
in vec2 vClip;
uniform vec4 uHorizon;
uniform vec4 uZenith;
uniform vec4 uClouds;
uniform vec4 uFarRidge;
uniform vec4 uNearRidge;
uniform mat4 uInverseViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// The height of a range of hills (as the sine of its elevation) towards a compass direction.
float Ridge(vec2 towards, float base, float k) {
    float a = atan(towards.x, towards.y);
    return base + base * (0.55 * sin(a * (3.0 + k) + 1.7 * k) + 0.3 * sin(a * (7.0 + k) + 0.4) +
                          0.15 * sin(a * (17.0 + 2.0 * k)));
}
void main() {
    vec4 n = uInverseViewProj * vec4(vClip, -1.0, 1.0);
    vec4 f = uInverseViewProj * vec4(vClip, 1.0, 1.0);
    vec3 d = normalize(f.xyz / f.w - n.xyz / n.w);
    vec3 c = mix(uHorizon.rgb, uZenith.rgb, smoothstep(-0.02, 0.6, d.y));
    float s = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (0.25 * pow(s, 6.0) + 0.6 * pow(s, 300.0));
    if (uClouds.a > 0.0 && d.y > 0.0) {
        // A flat layer of clouds overhead: smaller and thinner towards the horizon.
        vec2 q = d.xz / (d.y + 0.08) * 1.6;
        float puff = Noise(q) * 0.65 + Noise(q * 2.3 + 7.1) * 0.35;
        float cover = smoothstep(0.55, 0.75, puff) * smoothstep(0.0, 0.25, d.y);
        c = mix(c, uClouds.rgb, uClouds.a * cover);
    }
    vec2 towards = normalize(d.xz + vec2(1e-5));
    float far = Ridge(towards, 0.05, 0.0);
    c = mix(c, uFarRidge.rgb, uFarRidge.a * (1.0 - smoothstep(far - 0.003, far + 0.003, d.y)));
    float near = Ridge(towards, 0.028, 1.0);
    c = mix(c, uNearRidge.rgb, uNearRidge.a * (1.0 - smoothstep(near - 0.003, near + 0.003, d.y)));
    fragColor = vec4(c, 1.0);
}
)";

// How solid the renderer draws: its material's alpha times its own opacity.
float Alpha(const MeshRenderer& mr) {
    // Without a material the renderer counts as solid. A material alpha of 0.5 with an opacity of
    // 0.5 gives 0.25; the callers sort by this value into skipped, opaque and see-through.
    const float a = mr.material ? mr.material->color.a : 1.0f;
    return std::clamp(a * mr.opacity, 0.0f, 1.0f);
}

// The six planes of a view's clip volume in world space (normals pointing inwards), taken from
// its view-projection matrix.
struct ViewVolume {
    // In order left, right, bottom, top, near, far. A point is inside a plane when dot(xyz, point)
    // + w is not negative. The normals are not of unit length, which does no harm because only the
    // sign is used.
    std::array<glm::vec4, 6> planes;
    explicit ViewVolume(const glm::mat4& viewProj) {
        // glm stores columns, so the transpose makes m[i] the matrix's row i. Clip space keeps -w
        // <= x <= w, and w + x >= 0 is the fourth row plus the first; the other planes follow
        // alike.
        const glm::mat4 m = glm::transpose(viewProj);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    }
    // True when the mesh's bounds box, placed by `model` and grown by `margin` world units on
    // every side, lies wholly outside one of the planes: nothing of it can reach the picture.
    bool Misses(const Mesh& mesh, const glm::mat4& model, float margin) const {
        const glm::vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
        const glm::vec3 centre(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
        const glm::vec3 half = (hi - lo) * 0.5f;
        // With the absolute values of the axes, the half size becomes that of an upright world box
        // round the turned one: a cube of half size 1 turned by 45 degrees about y reaches 1.41
        // along x and z.
        const glm::mat3 a(glm::abs(glm::vec3(model[0])), glm::abs(glm::vec3(model[1])),
                          glm::abs(glm::vec3(model[2])));
        // The margin is added after the model's scale, since it is given in world units.
        const glm::vec3 extent = a * half + glm::vec3(margin);
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            // The left side is the value at the box corner lying furthest inwards. If even that
            // one is outside, the whole box is. A box near a corner of the view can pass all six
            // tests and still be off the picture, which costs a draw but loses nothing.
            if (glm::dot(n, centre) + p.w + glm::dot(glm::abs(n), extent) < 0.0f) return true;
        }
        return false;
    }
};

// The line round a renderer's mesh: its outline colour, or on a material too dark for that to
// show against (ink legs: luminance under 0.2), a pale sheen of the material's own colour.
glm::vec4 OutlineColor(const MeshRenderer& mr) {
    // A missing material counts as white here, which is bright enough to keep the outline colour
    // as set.
    const glm::vec3 c = mr.material ? glm::vec3(mr.material->color) : glm::vec3(1.0f);
    const float luma = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    const float line = glm::dot(glm::vec3(mr.outlineColor), glm::vec3(0.2126f, 0.7152f, 0.0722f));
    // An outline that is itself bright enough already shows on a dark mesh, so only dark on dark
    // is replaced.
    if (luma >= 0.2f || line >= 0.2f) return mr.outlineColor;
    // Black, for instance, becomes about (0.47, 0.48, 0.51), a little over half way to the pale
    // tone. The alpha stays that of the outline colour.
    return {glm::mix(c, glm::vec3(0.86f, 0.87f, 0.93f), 0.55f), mr.outlineColor.a};
}

// The matrix a renderer's mesh is drawn with: its placement and its drawn scale.
glm::mat4 DrawnModel(const MeshRenderer& mr) {
    // The scale stands on the right, so it acts first, in the mesh's own frame and about its
    // origin. Culling, the shadow map and the drawing must all use this matrix, or a stretched
    // mesh could be culled while still in view.
    return glm::scale(mr.transform().localToWorldMatrix(), mr.drawScale);
}

bool Draws(const Camera& camera, const GameObject& object) {
    // One bit of the mask per layer: layer 3 is tested against 8. Layers outside 0 to 31 have no
    // bit and are drawn by every camera; checking them first also avoids an undefined shift.
    const int layer = object.layer();
    return layer < 0 || layer > 31 || (camera.cullingMask & (1u << layer)) != 0;
}

// The renderers of one GL context share one set of programs (the game's frame and the skin
// icons' studio): every program is compiled once, and the GL driver keeps its compiled forms of
// each program once. Every draw sets the uniforms it reads, so no renderer relies on another's.
struct SharedPrograms {
    // Which GL context the names below belong to. They mean nothing in another one, so they are
    // compared with gpu::Epoch() before use.
    unsigned epoch = 0;
    unsigned mesh = 0, ribbon = 0, shadow = 0, sky = 0;
    // How many renderers hold this set; the last to go deletes it.
    int users = 0;
};

SharedPrograms& Programs() {
    static SharedPrograms programs;
    return programs;
}

void DeletePrograms(SharedPrograms& p) {
    // Skips zeros, so a set that was only partly built can be passed in too.
    for (unsigned program : {p.mesh, p.ribbon, p.shadow, p.sky})
        if (program) glDeleteProgram(program);
    // Back to zero names, epoch and users, so the next Prepare sees that there is nothing to share
    // and builds anew.
    p = SharedPrograms{};
}

}  // namespace

Renderer::~Renderer() {
    // GL names may only be deleted in the context that made them: after a change of context the
    // same numbers could belong to other objects.
    if (gpu::Available() && epoch_ == gpu::Epoch()) {
        SharedPrograms& shared = Programs();
        // The count drops only when the checks before it hold, because && stops at the first false
        // one. A renderer that never took this set therefore does not lower its count.
        if (meshProgram_ && shared.epoch == epoch_ && shared.mesh == meshProgram_ &&
            --shared.users == 0)
            DeletePrograms(shared);
        if (ribbonVao_) glDeleteVertexArrays(1, &ribbonVao_);
        if (ribbonVbo_) glDeleteBuffers(1, &ribbonVbo_);
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    }
}

bool Renderer::Prepare() {
    // A failed build is remembered, so this renderer does not compile and log the same error every
    // frame.
    if (!gpu::Available() || failed_) return false;
    // The usual way through: everything was made earlier in this same context. A new epoch falls
    // through and sets all of it up again.
    if (meshProgram_ != 0 && epoch_ == gpu::Epoch()) return true;
    SharedPrograms& shared = Programs();
    if (shared.mesh == 0 || shared.epoch != gpu::Epoch()) {
        // The first renderer of this context builds them (programs of an earlier context went
        // with it).
        shared = SharedPrograms{};
        std::string error;
        shared.mesh = gpu::BuildProgram(kMeshVertex, kMeshFragment, &error);
        // Each program is built only if the one before it succeeded, so the logged error is that
        // of the build that failed.
        if (shared.mesh) shared.ribbon = gpu::BuildProgram(kRibbonVertex, kRibbonFragment, &error);
        if (shared.ribbon)
            shared.shadow = gpu::BuildProgram(kShadowVertex, kShadowFragment, &error);
        if (shared.shadow) shared.sky = gpu::BuildProgram(kSkyVertex, kSkyFragment, &error);
        if (!shared.mesh || !shared.ribbon || !shared.shadow || !shared.sky) {
            Log::ErrorF("the mesh shaders do not build: {}", error);
            // Drops what did get built and leaves the shared set empty, so no other renderer takes
            // up half a set.
            DeletePrograms(shared);
            meshProgram_ = 0;
            failed_ = true;
            return false;
        }
        // Stamped only once all four programs exist.
        shared.epoch = gpu::Epoch();
    }
    // Reached once per renderer and context, since the early return above catches later calls. The
    // destructor takes this count back.
    ++shared.users;
    meshProgram_ = shared.mesh;
    ribbonProgram_ = shared.ribbon;
    shadowProgram_ = shared.shadow;
    skyProgram_ = shared.sky;
    epoch_ = gpu::Epoch();
    // Names from an earlier context are forgotten, not deleted. The zero size makes
    // RenderShadowMap create its texture and frame buffer when first needed.
    shadowFbo_ = shadowTexture_ = 0;
    shadowSize_ = 0;
    glGenVertexArrays(1, &ribbonVao_);
    glGenBuffers(1, &ribbonVbo_);
    glBindVertexArray(ribbonVao_);
    // Must be bound before the attribute pointers are set, because each pointer remembers the
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo_);
    // Locations 0, 1 and 2 are the position, colour and corner that the ribbon vertex shader
    // declares; a change to RibbonVertex has to be matched in both places.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, corner)));
    glBindVertexArray(0);
    return true;
}

void Renderer::Render() {
    // Cleared before Prepare, so a frame that cannot be drawn reports zeros and not the last
    // frame's numbers.
    stats_ = Stats{};
    if (!Prepare()) return;
    const glm::vec4 sky = RenderSettings::skyColor();
    // glClear obeys both the scissor box and the depth mask, so both are reset first. Otherwise a
    // state left over from before could keep part of the window or its depth from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDepthMask(GL_TRUE);
    glClearColor(sky.r, sky.g, sky.b, sky.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Camera*> cameras;
    for (Camera* c : World::Current().FindObjectsOfType<Camera>())
        if (c->enabled()) cameras.push_back(c);
    // Lower depth first, so a camera with a higher one draws over it. The stable sort keeps
    // cameras of equal depth in the order they were found.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cameras)
        DrawCamera(*c);
    stats_.cameras = static_cast<int>(cameras.size());

    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    // Runs on every 120th prepared frame, about every two seconds at 60 frames a second, which
    // spreads the cost of the pruning.
    if (++frames_ % 120 == 0) gpu::PruneMeshes();
}

void Renderer::DrawCamera(const Camera& camera) {
    const glm::vec4 r = camera.pixelRect();
    const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    const int w = static_cast<int>(r.z), h = static_cast<int>(r.w);
    // An empty rectangle has nothing to show, and GL rejects negative sizes.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear; the scissor box does. Without it a small camera's clear
    // would wipe what earlier cameras drew elsewhere.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case Camera::ClearFlags::Sky: {
            const glm::vec4 sky = RenderSettings::skyColor();
            glClearColor(sky.r, sky.g, sky.b, sky.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case Camera::ClearFlags::SolidColor: {
            const glm::vec4 c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras before it while nothing of theirs can hide this one's
        // meshes: the way to lay one view over another.
        case Camera::ClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }

    // Read from right to left: world to camera, then camera to clip space.
    const glm::mat4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // The first active light; none leaves the ambient light alone.
    glm::vec3 lightDir(0.0f, -1.0f, 0.0f), lightColor(0.0f);
    // Stays null without an enabled light. Then the colour above is black, so neither the meshes
    // nor the sky's sun get any light from it, and no shadow map is made.
    const Light* light = nullptr;
    for (Light* l : World::Current().FindObjectsOfType<Light>()) {
        if (!l->enabled()) continue;
        lightDir = l->direction();
        lightColor = l->color * l->intensity;
        light = l;
        break;
    }
    glEnable(GL_DEPTH_TEST);
    // Equal depths must pass: the sky is drawn exactly at the cleared depth of 1, and the colour
    // pass of a see-through mesh meets the depth it has just laid down.
    glDepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn, since the mesh shader turns the normal to whichever side
    // faces the camera.
    glDisable(GL_CULL_FACE);
    // One list serves the shadow map and the colour pass.
    const std::vector<MeshRenderer*> renderers = World::Current().FindObjectsOfType<MeshRenderer>();
    glm::mat4 shadowMatrix(1.0f);
    // The map has to be filled before the mesh program is set up, since filling it switches
    // program, viewport and frame buffer. When it cannot be made this is false, and the frame goes
    // on without shadows.
    const bool shadowed = light && light->shadows && light->shadowStrength > 0.0f &&
                          RenderShadowMap(camera, *light, renderers, &shadowMatrix);
    if (shadowed) {
        // Back to the camera's own target and viewport.
        glViewport(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glEnable(GL_DEPTH_TEST);
    }

    glUseProgram(meshProgram_);
    // These change from mesh to mesh and are looked up once per camera for drawOne. The uniforms
    // looked up in place below hold for the whole camera.
    const GLint uModel = glGetUniformLocation(meshProgram_, "uModel");
    const GLint uNormal = glGetUniformLocation(meshProgram_, "uNormalMatrix");
    const GLint uColor = glGetUniformLocation(meshProgram_, "uColor");
    const GLint uUnlit = glGetUniformLocation(meshProgram_, "uUnlit");
    const GLint uProjected = glGetUniformLocation(meshProgram_, "uProjected");
    const GLint uTexScale = glGetUniformLocation(meshProgram_, "uTexScale");
    const GLint uSpecular = glGetUniformLocation(meshProgram_, "uSpecular");
    const GLint uShininess = glGetUniformLocation(meshProgram_, "uShininess");
    const GLint uEmission = glGetUniformLocation(meshProgram_, "uEmission");
    const GLint uOutline = glGetUniformLocation(meshProgram_, "uOutline");
    const GLint uEdgePixels = glGetUniformLocation(meshProgram_, "uEdgePixels");
    const GLint uBoundsLo = glGetUniformLocation(meshProgram_, "uBoundsLo");
    const GLint uBoundsHi = glGetUniformLocation(meshProgram_, "uBoundsHi");
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uAmbient"), 1,
                 glm::value_ptr(RenderSettings::ambientLight()));
    glUniform1i(glGetUniformLocation(meshProgram_, "uTex"), 0);
    const glm::vec3 eye = camera.transform().position();
    const glm::vec3 viewForward = camera.transform().forward();
    glUniform3fv(glGetUniformLocation(meshProgram_, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uViewForward"), 1,
                 glm::value_ptr(viewForward));
    glUniform1f(glGetUniformLocation(meshProgram_, "uOrthographic"),
                camera.orthographic ? 1.0f : 0.0f);
    glUniform3fv(glGetUniformLocation(meshProgram_, "uRim"), 1,
                 glm::value_ptr(RenderSettings::rimLight()));
    glUniform4fv(glGetUniformLocation(meshProgram_, "uFog"), 1,
                 glm::value_ptr(RenderSettings::fogColor()));
    glUniform2fv(glGetUniformLocation(meshProgram_, "uFogRange"), 1,
                 glm::value_ptr(RenderSettings::fogRange()));
    // Without shadows this is the identity and is not used, because a strength of 0 makes the
    // shader return before it reads the map.
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uShadowMatrix"), 1, GL_FALSE,
                       glm::value_ptr(shadowMatrix));
    // A unit of its own: GL does not allow a shadow sampler and an ordinary one to read from the
    // same unit in one draw.
    glUniform1i(glGetUniformLocation(meshProgram_, "uShadowMap"), 1);
    glUniform1f(glGetUniformLocation(meshProgram_, "uShadowStrength"),
                shadowed ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
    // The width of one shadow texel in the map's 0 to 1 range, 1/2048 for a map of 2048. The
    // shader spaces its nine looks by it.
    const float texel = shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f;
    glUniform2f(glGetUniformLocation(meshProgram_, "uShadowTexel"), texel, texel);
    // Unit 0 must be active again afterwards, because drawOne binds each mesh's texture to
    // whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowed ? shadowTexture_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // Opaque surfaces first; the see-through ones are drawn last, over everything else.
    std::vector<std::pair<float, MeshRenderer*>> transparent;
    // Draws one mesh with the mesh program, which must be in use. Blending, depth and colour masks
    // are the caller's, so the same code serves opaque meshes, outlines and both passes of
    // see-through ones. Alpha is handed in because it includes the renderer's opacity, which the
    // material's colour lacks.
    auto drawOne = [&](MeshRenderer* mr, float alpha, bool outline = false) {
        MeshFilter* mf = mr->gameObject().GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) return;
        int count = 0;
        // smoothShading is passed along because the same mesh can be shown with hard and with
        // smooth normals by different renderers.
        const unsigned vao = gpu::MeshArray(mf->mesh, &count, mr->smoothShading);
        if (!vao || count == 0) return;
        const glm::mat4 model = DrawnModel(*mr);
        // Normals need the inverse transpose: under an uneven drawScale such as (2, 1, 1) the
        // plain matrix would tilt them off their surfaces. The shader restores their length.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        const Material* m = mr->material.get();
        // Magenta makes a renderer without a material easy to spot.
        glm::vec4 color = m ? m->color : glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
        color.a = alpha;
        // White leaves the colour unchanged when the shader multiplies by it, so untextured meshes
        // need no shader of their own. It also stands in when the cache has no texture for the
        // path.
        unsigned tex = gpu::WhiteTexture();
        if (m && m->texture)
            tex = gpu::TextureName(*m->texture);
        else if (m && !m->texturePath.empty())
            if (auto t = Texture2D::Cached(m->texturePath)) tex = gpu::TextureName(*t);
        // Only a texture set on the material itself is projected along the mesh's axes; one found
        // by its path uses the mesh's texture coordinates.
        glUniform1f(uProjected, m && m->texture ? 1.0f : 0.0f);
        glUniform1f(uTexScale, m ? m->textureScale : 1.0f);
        glUniform1f(uSpecular, m ? m->specular : 0.0f);
        // Held at 1 or more, which keeps the shader's pow away from a zero exponent, undefined for
        // a base of 0.
        glUniform1f(uShininess, m ? std::max(m->shininess, 1.0f) : 16.0f);
        glBindTexture(GL_TEXTURE_2D, tex);
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(uColor, 1, glm::value_ptr(outline ? OutlineColor(*mr) : color));
        glUniform1f(uUnlit, m && m->unlit ? 1.0f : 0.0f);
        glUniform1f(uEmission, m ? m->emission : 0.0f);
        glUniform1f(uOutline, outline ? mr->outlineWidth : 0.0f);
        // Edges scale with the picture, so they read alike on a small and a large screen.
        const float edge =
            alpha < 0.999f && mr->fadedEdgePixels > 0.0f
                ? mr->fadedEdgePixels * std::max(1.0f, static_cast<float>(h) / 960.0f)
                : 0.0f;
        // For a view 1920 pixels high, 3 edge pixels become 6; at 960 or below they stay 3. A
        // nearly solid mesh gets 0, which turns the effect off in the shader.
        glUniform1f(uEdgePixels, edge);
        // The shader reads the bounds only when the edge width is above 0, so values left by an
        // earlier mesh do no harm.
        if (edge > 0.0f) {
            glUniform3fv(uBoundsLo, 1, glm::value_ptr(mf->mesh->boundsMin()));
            glUniform3fv(uBoundsHi, 1, glm::value_ptr(mf->mesh->boundsMax()));
        }
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        stats_.triangles += count / 3;
        // The outline is a second draw of the same mesh, so it adds triangles but no mesh.
        if (!outline) ++stats_.meshes;
    };
    glDisable(GL_BLEND);
    // Meshes wholly outside the view are left out before the driver transforms their every
    // vertex only to clip them away: most of a course lies off the screen at any moment.
    const ViewVolume view(viewProj);
    for (MeshRenderer* mr : renderers) {
        if (!mr->enabled() || !Draws(camera, mr->gameObject())) continue;
        // Gone at 0, see-through below 0.999 and opaque from there on. The small gap to 1 keeps
        // rounding from sending a solid mesh down the dearer see-through path.
        const float alpha = Alpha(*mr);
        if (alpha <= 0.0f) continue;
        const MeshFilter* mf = mr->gameObject().GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) continue;
        // The outline reaches beyond the mesh's bounds by its width, so a mesh just off the
        // picture may still show its rim.
        if (view.Misses(*mf->mesh, DrawnModel(*mr), std::max(mr->outlineWidth, 0.0f))) {
            ++stats_.culled;
            continue;
        }
        // See-through meshes only join the list here, and they get no outline.
        if (alpha < 0.999f) {
            // Sorted by the distance of the object's origin along the view.
            transparent.emplace_back(glm::dot(mr->transform().position() - eye, viewForward), mr);
            continue;
        }
        // Both draws pass 1 and not the computed alpha, which may lie a hair below it.
        if (mr->outlineWidth > 0.0f) drawOne(mr, 1.0f, true);
        drawOne(mr, 1.0f);
    }
    // The sky after the opaque meshes, only where none of them lies: it is the dearest shader per
    // pixel, and on a phone's screen (or software GL) most of the picture is course and land.
    // Lines, panes and particles come after it, so what they blend over is the sky.
    if (camera.clearFlags == Camera::ClearFlags::Sky && RenderSettings::skyHorizonColor().a > 0.0f)
        DrawSky(viewProj, -lightDir, lightColor);

    // Lines and trails of all objects go into one list, so they need a single upload and a single
    // draw.
    ribbon_.clear();
    for (LineRenderer* lr : World::Current().FindObjectsOfType<LineRenderer>()) {
        if (!lr->enabled() || !Draws(camera, lr->gameObject())) continue;
        AddRibbon(lr->WorldPositions(), lr->startWidth, lr->endWidth, lr->startColor, lr->endColor,
                  camera);
        ++stats_.lines;
    }
    std::vector<glm::vec3> points;
    for (TrailRenderer* tr : World::Current().FindObjectsOfType<TrailRenderer>()) {
        if (!tr->enabled() || !Draws(camera, tr->gameObject())) continue;
        points.clear();
        // Newest point first, so the start width sits at the object.
        for (auto it = tr->points().rbegin(); it != tr->points().rend(); ++it)
            points.push_back(it->position);
        // The newest recorded point may lag behind the object, so the object's own position is put
        // in front to close the gap. Within 1e-5 the two count as the same point and none is
        // added.
        if (points.empty() || glm::distance(points.front(), tr->transform().position()) > 1e-5f)
            points.insert(points.begin(), tr->transform().position());
        AddRibbon(points, tr->startWidth, tr->endWidth, tr->startColor, tr->endColor, camera);
        ++stats_.trails;
    }
    if (!ribbon_.empty()) UploadRibbons();
    DrawRibbons(viewProj, 0, ribbon_.size());

    // See-through meshes, the farthest first. Each one lays down its depth before its colour, so
    // only its nearest surface is blended over what lies behind it: a faded box shows as one pane,
    // not as its front and back faces over one another.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    // Particles are drawn without writing depth, farthest first, so a fading fleck never cuts a
    // square out of what is drawn after it. One that a see-through mesh stands in front of is
    // drawn just before the first such mesh, so the pane blends over it; the others come after
    // every pane, over them.
    const std::vector<ParticleSystem*> systems =
        World::Current().FindObjectsOfType<ParticleSystem>();
    // Each fleck notes the index of the see-through mesh it has to be drawn before, its depth for
    // sorting and a pointer to its particle.
    flecks_.clear();
    // Runs in step with the sorted list: panes[k] must describe transparent[k]. That is why a
    // renderer without a mesh still gets an entry below, marked as not drawn.
    std::vector<PaneBox> panes;
    for (const auto& [depth, mr] : transparent) {
        (void)depth;
        MeshFilter* mf = mr->gameObject().GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) {
            // Draws nothing, so hides nothing.
            panes.push_back({glm::mat4(1.0f), glm::vec3(0.0f), glm::vec3(0.0f), false});
            continue;
        }
        // The crossing test is done in the mesh's own frame, where its bounds are a box on the
        // axes even if the object is turned.
        panes.push_back({mr->transform().worldToLocalMatrix(), mf->mesh->boundsMin(),
                         mf->mesh->boundsMax(), true});
    }
    for (ParticleSystem* ps : systems) {
        if (!ps->enabled() || !Draws(camera, ps->gameObject())) continue;
        for (const ParticleSystem::Particle& p : ps->particles()) {
            // Distance along the view direction, the same measure the see-through meshes are
            // sorted by.
            const float along = glm::dot(p.position - eye, viewForward);
            // Where the sight line to the fleck starts: the eye, or for a parallel view the
            // point of the camera's plane straight in front of it.
            const glm::vec3 from = camera.orthographic ? p.position - viewForward * along : eye;
            // Starts one past the last pane, meaning that nothing stands in front and the fleck is
            // drawn after all of them.
            int before = static_cast<int>(panes.size());
            for (int k = 0; k < static_cast<int>(panes.size()); ++k) {
                const PaneBox& b = panes[static_cast<std::size_t>(k)];
                // Panes run from far to near, so the first one crossed is the farthest that covers
                // the fleck. With three panes, of which 1 and 2 are in front, the fleck is drawn
                // after pane 0 and before pane 1, and both blend over it.
                if (b.drawn &&
                    OcclusionFade::SegmentCrossesBox(
                        glm::vec3(b.toLocal * glm::vec4(from, 1.0f)),
                        glm::vec3(b.toLocal * glm::vec4(p.position, 1.0f)), b.lo, b.hi)) {
                    before = k;
                    break;
                }
            }
            // The pointer leads into the particle system's own vector, so no particle may be added
            // or removed until the squares below are built.
            flecks_.push_back({before, along, &p});
            ++stats_.particles;
        }
    }
    // Grouped by pane first, so each group becomes one unbroken run of vertices; inside a group
    // the farthest comes first.
    std::stable_sort(flecks_.begin(), flecks_.end(), [](const Fleck& a, const Fleck& b) {
        return a.before != b.before ? a.before < b.before : a.depth > b.depth;
    });
    // Small squares facing the camera.
    const glm::vec3 right = camera.transform().right(), up = camera.transform().up();
    // The lines and trails have been drawn by now, so their list can be reused for the flecks.
    ribbon_.clear();
    // firstOf[k] is the first vertex of group k. There is one group per pane, one for the flecks
    // after all panes, and an end mark. With two panes and groups of 3, 0 and 1 flecks at six
    // vertices each, it holds 0, 18, 18, 24.
    std::vector<std::size_t> firstOf(panes.size() + 2, 0);
    for (std::size_t i = 0, k = 0; k <= panes.size(); ++k) {
        firstOf[k] = ribbon_.size();
        // i is not reset between groups: the flecks are sorted by group, so each one is visited
        // once.
        for (; i < flecks_.size() && flecks_[i].before == static_cast<int>(k); ++i) {
            const ParticleSystem::Particle& p = *flecks_[i].particle;
            const float half = ParticleSystem::SizeNow(p) * 0.5f;
            const glm::vec4 c = ParticleSystem::ColorNow(p);
            // a, b, cc and d are the square's lower left, lower right, upper right and upper left
            // as the camera sees them.
            const glm::vec3 a = p.position - (right + up) * half,
                            b = p.position + (right - up) * half;
            const glm::vec3 cc = p.position + (right + up) * half,
                            d = p.position - (right - up) * half;
            // The same corners from -1 to 1; their distance from 0 drives the round fade in the
            // ribbon's fragment shader.
            const glm::vec2 ca(-1, -1), cb(1, -1), ccc(1, 1), cd(-1, 1);
            ribbon_.insert(
                ribbon_.end(),
                {{a, c, ca}, {b, c, cb}, {cc, c, ccc}, {a, c, ca}, {cc, c, ccc}, {d, c, cd}});
        }
    }
    // Lets the last group find its length the way the others do, as the difference to the next
    // entry.
    firstOf[panes.size() + 1] = ribbon_.size();
    // Draws group k from the uploaded list. Depth writes are off during the draw and on again
    // after it, as the depth pass of the next pane needs them.
    auto drawFlecks = [&](std::size_t k) {
        if (firstOf[k + 1] == firstOf[k]) return;
        glDepthMask(GL_FALSE);
        DrawRibbons(viewProj, firstOf[k], firstOf[k + 1] - firstOf[k]);
        glDepthMask(GL_TRUE);
    };
    // One upload holds every group, so it has to come before the first drawFlecks.
    if (!ribbon_.empty()) UploadRibbons();

    if (!transparent.empty()) {
        for (std::size_t k = 0; k < transparent.size(); ++k) {
            drawFlecks(k);
            MeshRenderer* mr = transparent[k].second;
            // drawFlecks may have switched the program and turned blending off, so both are set
            // again for each pane.
            glUseProgram(meshProgram_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // First pass: depth only. Afterwards the depth buffer holds this mesh's nearest
            // surface wherever nothing nearer was there before.
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_TRUE);
            glDepthFunc(GL_LESS);
            drawOne(mr, Alpha(*mr));
            --stats_.meshes;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_FALSE);
            // Second pass: colour, with LEQUAL so that the surface that just wrote its depth
            // passes and those behind it fail. Both passes must place the vertices exactly alike,
            // hence the same program and the same drawOne arguments.
            glDepthFunc(GL_LEQUAL);
            drawOne(mr, Alpha(*mr));
        }
        // Depth writes must be on again, or the next camera's depth clear would rely on someone
        // else to enable them.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        stats_.transparent = static_cast<int>(transparent.size());
    }
    // The flecks with no pane in front of them. Without any see-through mesh this is group 0 and
    // holds them all.
    drawFlecks(transparent.size());
}

void Renderer::DrawSky(const glm::mat4& viewProj, const glm::vec3& sunDir,
                       const glm::vec3& sunColor) {
    // Drawn at the far plane through the depth test: only pixels nothing has covered yet.
    glEnable(GL_DEPTH_TEST);
    // The sky's triangle has depth 1, the same as the cleared buffer. With GL_LESS it would not
    // show at all.
    glDepthFunc(GL_LEQUAL);
    // Leaves the depth buffer as the opaque meshes made it; the sky has nothing to hide.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    // Takes a point of the picture back into the world, from which the shader gets its view
    // direction.
    const glm::mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInverseViewProj"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uSunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform4fv(glGetUniformLocation(skyProgram_, "uClouds"), 1,
                 glm::value_ptr(RenderSettings::skyCloudColor()));
    glUniform4fv(glGetUniformLocation(skyProgram_, "uFarRidge"), 1,
                 glm::value_ptr(RenderSettings::skyFarRidgeColor()));
    glUniform4fv(glGetUniformLocation(skyProgram_, "uNearRidge"), 1,
                 glm::value_ptr(RenderSettings::skyNearRidgeColor()));
    glUniform4fv(glGetUniformLocation(skyProgram_, "uHorizon"), 1,
                 glm::value_ptr(RenderSettings::skyHorizonColor()));
    glUniform4fv(glGetUniformLocation(skyProgram_, "uZenith"), 1,
                 glm::value_ptr(RenderSettings::skyColor()));
    // The shader makes its three corners from gl_VertexID and reads no attributes, but a core GL
    // context still wants a vertex array bound for a draw.
    glBindVertexArray(ribbonVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

bool Renderer::RenderShadowMap(const Camera& camera, const Light& light,
                               const std::vector<MeshRenderer*>& renderers, glm::mat4* matrix) {
    // A request for 100 gives 256 and one for 8192 gives 4096. The texture below is made again
    // only when this size changes or there is none yet.
    const int size = std::clamp(light.shadowResolution, 256, 4096);
    if (size != shadowSize_ || !shadowFbo_) {
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
        // Stays 0 until the frame buffer proves complete, so a failed attempt is not taken for a
        // usable map later.
        shadowSize_ = 0;
        glGenTextures(1, &shadowTexture_);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        // 16 bits are plenty here: one step is 1/65536 of the light's depth range, a hundredth
        // of the bias the mesh shader compares with, and the map takes half the memory of 24.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // Together with the compare mode below, linear filtering makes one look return a blend of
        // four depth tests and not a blend of four depths.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampler2DShadow needs this mode: the texture then answers whether the point is no
        // farther from the light than the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // The caller may be drawing into a frame buffer other than the window's, so the one in use
        // is put back, not 0.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_,
                               0);
        // There is only a depth texture attached, so GL is told to expect no colour to write or
        // read.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (!complete) {
            Log::Error("the shadow map's frame buffer cannot be made; drawing without shadows");
            glDeleteFramebuffers(1, &shadowFbo_);
            glDeleteTextures(1, &shadowTexture_);
            shadowFbo_ = shadowTexture_ = 0;
            return false;
        }
        shadowSize_ = size;
    }

    // The light looks at the point ahead of the camera from far enough back to see everything
    // in the square; the square moves in whole texels so that shadow edges stay still.
    const glm::vec3 dir = light.direction();
    // At least 1, because a radius of 0 would give the projection no width and no depth.
    const float r = std::max(light.shadowRadius, 1.0f);
    const glm::vec3 focus =
        camera.transform().position() + camera.transform().forward() * light.shadowDistance;
    // A light shining almost straight up or down is nearly parallel to the y axis, and lookAt
    // cannot build a frame from two parallel directions.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light stands 3 radii back and sees to 6 radii, so the focus lies about in the middle of
    // its depth range: for a radius of 20, 60 back and 120 deep.
    const glm::mat4 view = glm::lookAt(focus - dir * (3.0f * r), focus, up);
    glm::mat4 lightViewProj = glm::ortho(-r, r, -r, r, 0.1f, 6.0f * r) * view;
    // Where the world's origin falls in the map serves as the fixed mark. Moved onto a whole
    // texel, it makes all other still points keep their place within a texel as the camera moves.
    const glm::vec4 origin = lightViewProj * glm::vec4(0, 0, 0, 1);
    const float half = static_cast<float>(size) * 0.5f;
    // One texel is 1/half in clip space. For a size of 2048, an origin at 0.30005 is 307.25
    // texels, is rounded to 307, and the view shifts by about -0.00025.
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * half) / half;
    // Multiplied from the left, so the shift acts after the projection. It is the same for every
    // point because a parallel projection leaves w at 1.
    lightViewProj = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) *
                    lightViewProj;

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    // The camera's scissor box is still on, and would cut off both the clear and the casters.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths a little away from the light, more so on steep faces, so lit
    // surfaces do not shadow themselves through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    const GLint uLightModel = glGetUniformLocation(shadowProgram_, "uLightModel");
    // Only casters inside the light's box can reach the map.
    const ViewVolume box(lightViewProj);
    for (MeshRenderer* mr : renderers) {
        // Objects on layers this camera does not show cast no shadow in its view either.
        if (!mr->enabled() || !mr->castShadows || !Draws(camera, mr->gameObject())) continue;
        // Looks at the material's alpha alone and not at Alpha(), so a solid object that is only
        // faded by its own opacity stays a caster.
        if (mr->material && mr->material->color.a < 0.999f) continue;
        MeshFilter* mf = mr->gameObject().GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) continue;
        const glm::mat4 model = DrawnModel(*mr);
        // No margin, since outlines are not drawn into the map.
        if (box.Misses(*mf->mesh, model, 0.0f)) continue;
        int count = 0;
        // A mesh may carry another shape for its shadow; null means it casts with its own. The box
        // test above goes by the drawn mesh's bounds in either case.
        const std::shared_ptr<const Mesh>& plain = mf->mesh->shadowShape;
        const unsigned vao = gpu::MeshArray(plain ? plain : mf->mesh, &count);
        if (!vao || count == 0) continue;
        const glm::mat4 m = lightViewProj * model;
        glUniformMatrix4fv(uLightModel, 1, GL_FALSE, glm::value_ptr(m));
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        stats_.triangles += count / 3;
        ++stats_.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The frame buffer is put back here, but the viewport, the scissor test and the program are
    // left changed for DrawCamera to set again.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // From clip space to the map's 0..1 texture and depth range.
    const glm::mat4 toMap = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    *matrix = toMap * lightViewProj;
    return true;
}

void Renderer::AddRibbon(const std::vector<glm::vec3>& p, float startWidth, float endWidth,
                         const glm::vec4& startColor, const glm::vec4& endColor,
                         const Camera& camera) {
    const size_t n = p.size();
    // A single point has no direction to lay a strip along.
    if (n < 2) return;
    const glm::vec3 eye = camera.transform().position();
    const glm::vec3 forward = camera.transform().forward();
    std::vector<glm::vec3> left(n), right(n);
    std::vector<glm::vec4> colors(n);
    // Used when the very first points coincide; later ones fall back on the side before them.
    glm::vec3 lastSide = camera.transform().right();
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from the neighbour before it to the one after, which
        // smooths the bends. The two ends have one neighbour and use themselves as the other.
        const glm::vec3 a = p[i > 0 ? i - 1 : 0];
        const glm::vec3 b = p[i + 1 < n ? i + 1 : n - 1];
        glm::vec3 tangent = b - a;
        // In a parallel view every point is seen along the same direction, whatever the eye's
        // position.
        const glm::vec3 toEye = camera.orthographic ? -forward : eye - p[i];
        // At right angles to both the strip and the line of sight, so the strip turns its flat
        // side to the camera.
        glm::vec3 side = glm::cross(tangent, toEye);
        const float len = glm::length(side);
        // Points on top of each other have no direction: keep the previous side.
        side = len > 1e-9f ? side / len : lastSide;
        lastSide = side;
        // Runs from 0 to 1 by the point's index, not by length. With five points and a width from
        // 0.4 to 0, the second has t = 0.25 and is 0.3 wide, 0.15 to each side.
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
        left[i] = p[i] - side * half;
        right[i] = p[i] + side * half;
        colors[i] = startColor + (endColor - startColor) * t;
    }
    // Two triangles for each pair of neighbouring points, so five points add 24 vertices. Separate
    // triangles let strips of different objects follow one another in the list without being
    // joined.
    for (size_t i = 0; i + 1 < n; ++i) {
        ribbon_.push_back({left[i], colors[i]});
        ribbon_.push_back({right[i], colors[i]});
        ribbon_.push_back({right[i + 1], colors[i + 1]});
        ribbon_.push_back({left[i], colors[i]});
        ribbon_.push_back({right[i + 1], colors[i + 1]});
        ribbon_.push_back({left[i + 1], colors[i + 1]});
    }
}

// Replaces the buffer's whole contents with ribbon_, so call it after the list is complete and
// before any DrawRibbons that is to show it.
void Renderer::UploadRibbons() {
    glBindVertexArray(ribbonVao_);
    glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbon_.size() * sizeof(RibbonVertex)),
                 ribbon_.data(), GL_STREAM_DRAW);
}

// Draws count vertices of the last upload from first on, both counted in vertices. Depth writes
// stay as the caller set them, which is how lines and flecks differ; blending is off again
// afterwards.
void Renderer::DrawRibbons(const glm::mat4& viewProj, std::size_t first, std::size_t count) {
    if (count == 0) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ribbonProgram_);
    glUniformMatrix4fv(glGetUniformLocation(ribbonProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj));
    glBindVertexArray(ribbonVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    glDisable(GL_BLEND);
}

}  // namespace engine
