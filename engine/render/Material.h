#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

class Texture2D;

// What a surface looks like: a colour, an optional texture (a file or a picture made in memory)
// and how glossy it is.
class Material {
  public:
    Material() = default;
    Material(std::string n, glm::vec4 c) : name(std::move(n)), color(c) {}
    std::string name;
    glm::vec4 color{1.0f};
    std::string texturePath;  // empty: no texture
    bool unlit = false;       // ignores the lights (effects, markers)
    // A picture made in memory; drawn instead of texturePath when set. It is projected onto the
    // mesh along the mesh's own axes, repeating textureScale times per unit with a tile's corner
    // half a tile below the mesh's origin, so meshes without texture coordinates show it.
    std::shared_ptr<Texture2D> texture;
    float textureScale = 1.0f;
    // Highlight of the light on the surface: its strength (0 none, 1 the light's full colour)
    // and its tightness (a larger exponent gives a smaller, sharper highlight).
    float specular = 0.0f;
    float shininess = 16.0f;
    // Light of its own, as a share of its colour: a coin keeps its gold on the side the sun
    // leaves in shade.
    float emission = 0.0f;
};

}  // namespace engine
