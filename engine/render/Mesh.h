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

    // Replaces the vertices; normals are dropped until recomputed.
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
    void Clear();

    // Axis-aligned bounds of the vertices.
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    unsigned long version() const { return version_; }

    // Simple shapes, centred on the origin.
    static std::shared_ptr<Mesh> Box(glm::vec3 size);
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int sides, int axis = 1);
    static std::shared_ptr<Mesh> Sphere(float radius, int rings, int segments);
    static std::shared_ptr<Mesh> Quad(glm::vec2 size);  // in the x/y plane, facing -z

  private:
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<int> triangles_;
    unsigned long version_ = 0;
};

// What a surface looks like: a colour and an optional texture file.
class Material {
  public:
    Material() = default;
    Material(std::string n, glm::vec4 c) : name(std::move(n)), color(c) {}
    std::string name;
    glm::vec4 color{1.0f};
    std::string texturePath;  // empty: no texture
    bool unlit = false;       // ignores the lights (effects, markers)
};

}  // namespace engine
