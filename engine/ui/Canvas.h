#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

// Scales a canvas to the screen. With ScaleWithScreenSize the canvas keeps a reference resolution
// (portrait 1080 x 1920 by default). MatchWidthOrHeight blends the scale, in log space, between
// matching the screen's width (matchWidthOrHeight = 0) and its height (1). Expand matches the
// width on screens narrower than the reference's shape and the height on wider ones, so the whole
// reference rectangle always fits and the canvas only ever grows past it (wider in landscape,
// taller on long phones): anything laid out inside the reference stays on screen.
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;  // for ConstantPixelSize

    // Canvas units to screen pixels for a screen of this size.
    float ScaleFor(int screenWidth, int screenHeight) const;
};

// The root of a screen overlay: every canvas element under it is drawn over the cameras' picture,
// in the order of the hierarchy (later siblings on top). Canvases draw in sortingOrder, low first.
// Its object is placed at the centre of the screen and scaled by the scale factor, so world
// positions of its elements are screen pixels.
class Canvas : public Component {
  public:
    int sortingOrder = 0;

    // A canvas with no canvas above it.
    bool isRootCanvas() const;
    // Canvas units to screen pixels (from a CanvasScaler on the same object; 1 without one).
    float scaleFactor() const;
    // The canvas size in canvas units: the screen divided by the scale factor.
    glm::vec2 size() const;
    // Places the canvas object over the screen; the layout pass calls it.
    void UpdateRoot();

    // Every active and enabled canvas, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();

    void OnEnable() override;
    void OnDisable() override;

  private:
    const CanvasScaler* Scaler() const;
    mutable Ref<CanvasScaler> scaler_;
    mutable size_t scalerLookupCount_ = static_cast<size_t>(-1);
};

}  // namespace engine
