#pragma once

#include "engine/core/World.h"

namespace engine {

// The canvas's part of the frame. In the input step (after the input backends) it lays the canvas
// out and lets the current event system handle the pointers, so that presses and selections are
// known to every component's per-frame work; in the canvas step it lays out again for the changes
// made during the frame; in the render step it draws the canvases over the cameras' picture (add
// it to the world after the renderer).
class UiSystem : public FrameSystem {
  public:
    void BeginFrame() override;
    void Canvas() override;
    void Render() override;

    // Triangles painted in the last render step.
    size_t lastTriangleCount() const { return triangles_; }

  private:
    size_t triangles_ = 0;
};

}  // namespace engine
