#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Triangle mesh data: vertex positions, normals, optional texture coordinates
// and a triangle index list. It exists headless; the renderer uploads it when a
// window draws it (the version tells it the data changed).
class Mesh {
  public:
    std::string name;

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uv() const { return uv_; }
    const std::vector<int>& triangles() const { return triangles_; }

    // Replaces the vertices; normals are dropped until recomputed, and the shadow shape.
    void SetVertices(std::vector<glm::vec3> vertices);
    // Replaces the triangle list (three indices per triangle).
    void SetTriangles(std::vector<int> triangles);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUV(std::vector<glm::vec2> uv);
    // Normals from the triangles: each vertex gets the normalised sum of the
    // normals of the triangles that use it (so vertices that are not shared
    // between faces give flat faces).
    void RecalculateNormals();
    // Gives every triangle its own three vertices, so that it shades flat.
    void SplitForFlatShading();
    // The normals averaged over the vertices that share a position (each normalised), so faces
    // meeting at a hard edge shade smoothly across it; the mesh keeps its own. Where shading
    // normals were given, those instead.
    std::vector<glm::vec3> SmoothNormals() const;
    // Normals to draw the mesh smooth with, one a vertex, in place of the averaged ones: a
    // mesh whose triangles do not all wind one way (so averaging may point a normal inwards)
    // knows better which way is out. Dropped with the vertices; the mesh keeps its own normals.
    void SetShadingNormals(std::vector<glm::vec3> normals);
    const std::vector<glm::vec3>& shadingNormals() const { return shadingNormals_; }
    void Clear();

    // Axis-aligned bounds of the vertices (kept until the mesh changes, so the renderer can
    // ask every frame).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    unsigned long version() const { return version_; }

    // A plainer mesh of the same shape that the shadow pass draws instead of this one (none:
    // this one itself). A shadow's soft edge shows none of the detail, and the pass then
    // transforms a fraction of the vertices. It must lie within this mesh's bounds.
    std::shared_ptr<const Mesh> shadowShape;

    // Simple shapes, centred on the origin.
    static std::shared_ptr<Mesh> Box(glm::vec3 size);
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int sides, int axis = 1);
    static std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments);
    static std::shared_ptr<Mesh> Quad(glm::vec2 size);  // in the x/y plane, facing -z
    // A band standing on the x/z plane, `height` tall around the y axis, whose top rises into
    // `points` spikes with a ball on each tip: a crown.
    static std::shared_ptr<Mesh> Crown(float radius, float height, int points);
    // A box of `size` whose edges and corners are rounded by `radius` (clamped to half the
    // smallest side), with smooth normals; `segments` steps per face side. Its bounds are the
    // box's, so it can stand for a box collider. One of more than two segments carries the
    // two-segment box as its shadow shape.
    static std::shared_ptr<Mesh> RoundedBox(glm::vec3 size, float radius, int segments = 8);
    // A minted coin lying in the x/z plane, `thickness` along y: a raised rim around each face,
    // a recessed field and a five-pointed star standing out of it, on both faces.
    static std::shared_ptr<Mesh> Coin(float radius, float thickness, int sides = 32);
    // A bent tube: `angle` radians of a circle of `radius` in the x/y plane, centred on the top
    // of the circle (an upturned smile's shape turned over: a "^" for angle about pi/2), with a
    // round cross-section `thickness` across. Faces, eyebrows, happy eyes.
    static std::shared_ptr<Mesh> Arc(float radius, float thickness, float angle, int segments = 12);

  private:
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec3> shadingNormals_;
    std::vector<glm::vec2> uv_;
    std::vector<int> triangles_;
    unsigned long version_ = 0;
    void UpdateBounds() const;
    mutable unsigned long boundsVersion_ = ~0ul;
    mutable glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
};

}  // namespace engine
