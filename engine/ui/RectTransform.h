#pragma once

#include <array>
#include <glm/glm.hpp>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle in some local space: its lower-left corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const glm::vec2& p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    // Whether the two share more than an edge.
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

// The rectangle of a canvas element, placed inside its parent's rectangle. Anchors are fractions
// of the parent's rectangle (min and max corners); the pivot is the fraction of the element's own
// rectangle that its position refers to; the anchored position is the pivot's offset from the
// anchor point; sizeDelta is what the size adds to the anchors' span. The object's transform holds
// the result (its local position is the pivot in the parent's space; its local scale and rotation
// scale and turn the element), so tweens that move or turn the transform move the element too.
// Under a root canvas, world positions are screen pixels.
class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const;
    // Moves the element at once (the transform's local position follows).
    void SetAnchoredPosition(const glm::vec2& p);
    // Anchors, pivot and size in one call, applied at once.
    void Set(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 anchoredPosition,
             glm::vec2 sizeDelta);
    // Stretches the element over its parent's rectangle (anchors 0 to 1, no size offset).
    void StretchToParent();

    // The rectangle in the element's own space, relative to its pivot.
    Rect rect() const;
    // The parent element's rectangle, or nullptr when the parent is no canvas element.
    RectTransform* parentRect() const;

    // Local point to screen pixels, and back (nothing when the element is scaled to nothing).
    glm::vec2 LocalToScreen(const glm::vec2& local) const;
    std::optional<glm::vec2> ScreenToLocal(const glm::vec2& screen) const;
    // The rectangle's corners on the screen: lower left, upper left, upper right, lower right.
    std::array<glm::vec2, 4> ScreenCorners() const;
    // The smallest screen rectangle around the element.
    Rect ScreenBounds() const;
    bool ContainsScreenPoint(const glm::vec2& screen) const;

    // Writes the anchored position into the transform for the parent's current rectangle, keeping
    // moves made to the transform since the last call. The canvas calls it in its layout pass.
    void ApplyLayout();

    void OnCreate() override;

  private:
    glm::vec2 AnchorReference() const;
    void Sync() const;
    // The canvas on this object, when it is a root canvas (looked up again only when the
    // object's components or parent change).
    const Canvas* RootCanvas() const;

    struct Lookup {
        const void* key = nullptr;
        size_t componentCount = static_cast<size_t>(-1);
    };
    mutable Lookup parentLookup_;
    mutable Ref<RectTransform> parentCache_;
    mutable Lookup canvasLookup_;
    mutable Ref<Canvas> canvasCache_;

    mutable glm::vec2 anchoredPosition_{0.0f};
    mutable glm::vec2 appliedReference_{0.0f};
    mutable unsigned long long appliedStamp_ = 0;
};

}  // namespace engine
