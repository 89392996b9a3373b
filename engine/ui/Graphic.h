#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Batch2D.h"

namespace engine {

class RectTransform;
class Texture2D;

// Collects the triangles of canvas elements in screen pixels and hands them to the screen-space
// batch. Elements paint themselves through it in draw order.
class UiPainter {
  public:
    // Whether triangles go to the GPU; without one painting only counts. With record set, every
    // vertex is also kept there (tests read what would be drawn), with the clip it had.
    explicit UiPainter(bool toGpu, std::vector<Vertex2D>* record = nullptr,
                       std::vector<std::optional<glm::ivec4>>* recordClip = nullptr)
        : toGpu_(toGpu), record_(record), recordClip_(recordClip) {}
    void SetClip(const std::optional<glm::ivec4>& clip);
    void SetTexture(const Texture2D* texture);
    // A quad from four screen corners (lower left, upper left, upper right, lower right) and their
    // texture coordinates.
    void Quad(const std::array<glm::vec2, 4>& corners, const std::array<glm::vec2, 4>& uvs,
              const glm::vec4& color);
    void Triangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
                  const glm::vec4& color);
    size_t triangleCount() const { return triangles_; }

  private:
    void Push(const Vertex2D* v, size_t n);
    bool toGpu_;
    std::vector<Vertex2D>* record_;
    std::vector<std::optional<glm::ivec4>>* recordClip_;
    std::optional<glm::ivec4> clip_;
    size_t triangles_ = 0;
};

// Something a canvas element shows: a picture, a text, a polyline. Active and enabled graphics are
// drawn; those with raycastTarget also catch the pointer (see EventSystem).
class Graphic : public Component {
  public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    // The element's rectangle (nullptr if the object has none).
    RectTransform* rectTransform() const;
    // The colour drawn: color times the tint that a button or slider sets for its state.
    glm::vec4 drawColor() const { return color * tint_; }
    void SetTint(const glm::vec4& tint) { tint_ = tint; }

    // Asks for a redraw; everything is drawn every frame, so this only marks the change for code
    // that follows it.
    void SetAllDirty() { ++dirtyCount_; }
    int dirtyCount() const { return dirtyCount_; }

    // Adds the element's triangles.
    virtual void Paint(UiPainter& painter) const = 0;
    // Whether everything it paints lies inside its rectangle (then a graphic wholly outside its
    // clip need not be painted at all).
    virtual bool PaintsInsideRect() const { return true; }

  private:
    glm::vec4 tint_{1.0f};
    int dirtyCount_ = 0;
};

}  // namespace engine
