#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine {

class World;
class GameObject;
class Graphic;

// One graphic in draw order with the clip its masks give it (screen pixels).
struct CanvasEntry {
    Graphic* graphic;
    std::optional<Rect> clip;
};

// Every active and enabled graphic under the root canvases, in draw order: canvases by sorting
// order, then the hierarchy depth first (a parent before its children, earlier siblings first).
std::vector<CanvasEntry> CollectCanvasGraphics(const World& world);

// The layout pass: places the root canvases over the screen, then walks each canvas top down,
// writing anchored positions into transforms, running grid layouts and bringing selectables' looks
// up to date.
void LayoutCanvases(World& world);

class UiPainter;
// Paints every canvas graphic through the painter; returns the number of triangles painted.
size_t DrawCanvases(const World& world, UiPainter& painter);

// The graphics that catch a pointer at a screen point, topmost first: active, enabled raycast
// targets whose rectangle holds the point and whose masks do not clip it away.
std::vector<GameObject*> RaycastCanvases(const World& world, const glm::vec2& screen);

// The screen centre of the active canvas element with this name (scripts click elements by name);
// a control (selectable) counts only while it is interactable.
std::optional<glm::vec2> ScreenCenterOfElement(const World& world, const std::string& name);
// Its screen rectangle: lower left corner (x, y) and size (z, w).
std::optional<glm::vec4> ScreenRectOfElement(const World& world, const std::string& name);

}  // namespace engine
