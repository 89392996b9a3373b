#pragma once

#include <glm/glm.hpp>

namespace engine {
class World;
}

// A scene of engine pieces only, for checking what the window shows: a lit box in the middle, a
// text label on a white panel at the top, a button, a slider, a canvas polyline, a clipping mask,
// a world-space line and a trail. Every canvas
// element is stretched over a fixed part of the screen (fractions of the screen, origin at the
// bottom left), so a test can tell where each one must appear on a screen of any size.
namespace render_check {

struct Area {
    glm::vec2 min;
    glm::vec2 max;
};

constexpr Area kLabelPanel{{0.10f, 0.86f}, {0.90f, 0.95f}};
constexpr Area kButton{{0.30f, 0.70f}, {0.70f, 0.78f}};
constexpr Area kSlider{{0.15f, 0.28f}, {0.85f, 0.32f}};
constexpr float kSliderValue = 0.25f;
constexpr Area kPolyline{{0.10f, 0.06f}, {0.90f, 0.22f}};
// The polyline's points as fractions of its area.
constexpr glm::vec2 kPolylinePoints[] = {{0.0f, 0.2f}, {0.33f, 0.8f}, {0.66f, 0.2f}, {1.0f, 0.8f}};
// A clipping panel whose only child is twice as wide, running past the panel's right edge: only
// the part inside the panel may show.
constexpr Area kClipPanel{{0.10f, 0.80f}, {0.30f, 0.84f}};
// A world-space line across the screen at this height, from kWorldLineX.x to kWorldLineX.y.
constexpr float kWorldLineY = 0.25f;
constexpr glm::vec2 kWorldLineX{0.15f, 0.85f};
// A small ball runs along this height from the left edge towards the right one in
// kTrailCrossing seconds of game time, leaving a trail that lives longer than that.
constexpr float kTrailY = 0.345f;
constexpr float kTrailCrossing = 1.0f;
// The box sits on the camera's axis, so it shows at the middle of the screen.
constexpr glm::vec2 kMeshCentre{0.5f, 0.5f};

constexpr glm::vec4 kSky{0.53f, 0.74f, 0.92f, 1.0f};
constexpr glm::vec4 kMeshColor{0.85f, 0.20f, 0.15f, 1.0f};
constexpr glm::vec4 kPanelColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kLabelColor{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kButtonColor{0.20f, 0.70f, 0.30f, 1.0f};
constexpr glm::vec4 kSliderBackground{0.30f, 0.30f, 0.30f, 1.0f};
constexpr glm::vec4 kSliderFill{1.0f, 0.80f, 0.10f, 1.0f};
constexpr glm::vec4 kPolylineColor{1.0f, 0.0f, 1.0f, 1.0f};
constexpr glm::vec4 kClippedColor{0.0f, 0.9f, 0.9f, 1.0f};
constexpr glm::vec4 kWorldLineColor{1.0f, 0.5f, 0.0f, 1.0f};
constexpr glm::vec4 kTrailColor{0.1f, 0.8f, 0.1f, 1.0f};

// Builds the scene into the world. A click on the button logs "render check: button clicked"; a
// change of the slider logs "render check: slider at V". extraElements adds that many canvas
// elements, pictures and labels by turns, in a clipped one-row grid (for measuring a busy canvas);
// they cover none of the areas above.
void Build(engine::World& world, int extraElements = 0);

}  // namespace render_check
