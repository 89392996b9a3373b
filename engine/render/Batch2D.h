#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <optional>

namespace engine {

class Texture2D;

// A vertex of screen-space drawing: position in screen pixels (origin at the bottom left),
// texture coordinates and colour.
struct Vertex2D {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// Draws coloured, optionally textured triangles straight in screen pixels, over whatever the
// cameras drew; the canvas uses it. Triangles are gathered and sent to the GPU in as few draws as
// the texture and clip changes allow. Without a GPU every call does nothing.
class Batch2D {
  public:
    // Starts a pass over the whole screen; false when there is nothing to draw on.
    static bool Begin();
    // Limits drawing to a rectangle of screen pixels (x, y, width, height), or lifts the limit.
    static void SetClip(const std::optional<glm::ivec4>& rect);
    // The texture of the next triangles: nullptr for plain colour; a one-channel texture acts as
    // coverage (its value scales the vertex colour's alpha).
    static void SetTexture(const Texture2D* texture);
    // count vertices, three per triangle.
    static void AddTriangles(const Vertex2D* vertices, std::size_t count);
    // Sends what is gathered and ends the pass.
    static void End();
    // Triangles sent to the GPU in the last pass, and the number of draw calls.
    static std::size_t lastTriangleCount();
    static std::size_t lastDrawCount();
};

}  // namespace engine
