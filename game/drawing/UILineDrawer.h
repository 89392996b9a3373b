#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class UILineRenderer;
class RectTransform;
}  // namespace engine
class LegLibrary;

// The drawing board. One finger on the board draws a stroke, shown as a canvas
// polyline while it is drawn; every point is also turned into a world point
// through the draw camera. When the finger lifts (or leaves the interface) the
// world points go to the player's walker, which builds its legs from them, and
// the board wipes itself.
class UILineDrawer : public engine::Component {
  public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::UILineRenderer> uiLineRenderer;
    engine::Ref<engine::RectTransform> rectTransform;
    float minDistanceBetweenPoints = 25;
    bool drawingInProgress = false;
    glm::vec3 previousMousePosition{0.0f};
    glm::vec3 previousTouchPosition{0.0f};
    std::vector<glm::vec2> screenSpacePositions;
    std::vector<glm::vec3> worldSpacePositions;
    bool useMouse = false;
    engine::Ref<engine::Camera> drawCamera;
    engine::Ref<::LegLibrary> lib;
    // Where the strokes go, handed in by the level: told when a stroke opens on the board, and
    // given each finished stroke's world points (two or more). Without them the board only draws.
    std::function<void()> onStrokeOpened;
    std::function<void(const std::vector<glm::vec3>&)> onStrokeFinished;

    void OnCreate() override;
    void OnFrame() override;

  private:
    // The open stroke was begun by a touch (else by the mouse). The board reads only that
    // pointer kind until the stroke ends, so a desktop with a touchscreen draws with either,
    // the resting mouse never ends a finger's stroke, and one finger reported both ways
    // draws once.
    bool strokeByTouch_ = false;

    glm::vec3 BoardPoint(glm::vec2 screen) const;
    float Depth() const;
    bool BoardSelected() const;
    // The board is selected and the pointer is over it (not over another element).
    bool OverSelectedBoard(glm::vec2 screen) const;
    void OpenStroke(glm::vec3 boardPoint, bool touch);
    void AddTouchPoint(glm::vec3 p);
    void AddMousePoint(glm::vec3 p);
    void EndStroke();
    void GiveRendererPoints();
};
