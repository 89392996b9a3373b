#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class Texture2D;

// Draws the world once per frame (the frame's render step): the screen is cleared to the sky
// colour, then every active and enabled camera, from low to high depth, draws the active mesh
// renderers, line renderers and trails whose layer it sees, and last the see-through meshes (a
// material alpha or a renderer opacity below 1), farthest first, with the particles among them:
// a particle behind a see-through mesh shows through it, one in front of it over it. Meshes are lit
// by one directional light (with its shadows when it casts them), the ambient light (a little more
// from above than from below) and the rim light; faces are drawn from both sides and lit from both
// sides. A sky with a horizon colour is a gradient. Without a GPU it does nothing.
class Renderer : public FrameSystem {
  public:
    ~Renderer() override;
    void Render() override;

    // Draws what `camera` sees into `target` (an Rgba8 picture) through an off-screen frame
    // buffer of the picture's size, then reads the drawing back into the picture's pixels (rows
    // bottom to top). The camera's rect is taken as fractions of the picture. Meant for pictures
    // made once, such as icons; false without a GPU or when the frame buffer cannot be made.
    bool RenderToTexture(const Camera& camera, Texture2D& target);

    struct Stats {
        int cameras = 0;
        int meshes = 0;
        int lines = 0;
        int trails = 0;
        int shadowCasters = 0;
        int particles = 0;
        int transparent = 0;  // see-through meshes (also counted in meshes)
        int culled = 0;       // meshes left out for lying wholly outside the view
        // Triangles handed to GL for meshes: the picture's, the outlines' and the shadow map's.
        // On a GL without a GPU each one's vertices are transformed on the drawing thread.
        long long triangles = 0;
    };
    const Stats& lastFrame() const { return stats_; }

  private:
    struct RibbonVertex {
        glm::vec3 position;
        glm::vec4 color;
        glm::vec2 corner{0.0f};  // where in a particle's square: -1..1 a side; 0 for ribbons
    };
    bool Prepare();
    void DrawCamera(const Camera& camera);
    // The sky's gradient, sun glow, clouds and far hills behind everything the camera draws.
    void DrawSky(const glm::mat4& viewProj, const glm::vec3& sunDir, const glm::vec3& sunColor);
    // Draws the shadow casters' depth as the light sees them; the matrix takes world points to
    // the map (x, y in 0..1, depth in 0..1). False when there can be no shadow map.
    bool RenderShadowMap(const Camera& camera, const Light& light,
                         const std::vector<MeshRenderer*>& renderers, glm::mat4* matrix);
    // Sends ribbon_ to the GPU; DrawRibbons then draws count of its vertices from first.
    void UploadRibbons();
    void DrawRibbons(const glm::mat4& viewProj, std::size_t first, std::size_t count);
    void AddRibbon(const std::vector<glm::vec3>& points, float startWidth, float endWidth,
                   const glm::vec4& startColor, const glm::vec4& endColor, const Camera& camera);

    unsigned epoch_ = 0;
    unsigned meshProgram_ = 0, ribbonProgram_ = 0;
    unsigned ribbonVao_ = 0, ribbonVbo_ = 0;
    unsigned shadowProgram_ = 0, skyProgram_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    bool failed_ = false;
    long long frames_ = 0;
    std::vector<RibbonVertex> ribbon_;
    // A see-through mesh's bounds box and the matrix into its frame.
    struct PaneBox {
        glm::mat4 toLocal;
        glm::vec3 lo, hi;
        bool drawn;  // false: it has no mesh
    };
    // A particle to draw: before the see-through mesh of that index (their count: after them
    // all), at that depth along the view.
    struct Fleck {
        int before;
        float depth;
        const ParticleSystem::Particle* particle;
    };
    std::vector<Fleck> flecks_;
    Stats stats_;
};

}  // namespace engine
