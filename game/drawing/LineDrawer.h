#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace engine {
class GameObject;
class LineRenderer;
class UILineRenderer;
}  // namespace engine
class ObjectCreator;

// A development tool: draws with the mouse straight into the world. Pressing the left button over
// the interface starts a world-space line (a copy of lineTemplate) that grows as the mouse moves
// more than one world unit, and mirrors the mouse's path on a canvas polyline, recording the
// stroke in world terms (fingerPositions, castedL) and in screen terms (l). It builds no legs.
// Screen points become world points through the main camera at the depth of the tool's own
// plane (the tool's world z minus the camera's).
class LineDrawer : public engine::Component {
  public:
    engine::Template lineTemplate;  // must carry a world-space line renderer
    engine::Ref<engine::GameObject> currentLine;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::UILineRenderer> canvasPolyline;
    std::vector<glm::vec2> fingerPositions;
    engine::Ref<ObjectCreator> co;   // not read by the tool
    std::vector<glm::vec3> castedL;  // never emptied

    void OnFrame() override;

  private:
    void CreateLine();
    void UpdateLine(glm::vec2 newFingerPosition);
    void UpdateUILine(glm::vec3 _point);
    // The main camera's world point for a screen point, at the tool's depth; nothing without a
    // main camera.
    bool ToWorld(glm::vec2 screen, glm::vec3& world) const;

    bool drawingInProgress = false;
    std::vector<glm::vec2> l;  // never emptied
};
