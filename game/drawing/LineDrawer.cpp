/*
 * Turns a held left button into two records of one stroke: a line in the world and a polyline on
 * the canvas. A press over the interface opens the stroke, later frames extend it, and releasing
 * the button or leaving the interface ends it. The last entry of fingerPositions decides whether
 * the pointer has moved far enough for a new point in both records.
 */
#include "game/drawing/LineDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UILineRenderer.h"

bool LineDrawer::ToWorld(glm::vec2 screen, glm::vec3& world) const {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    // With the tool at z 0 and the camera at z -10, the depth is 10.
    const float d = transform().position().z - cam->transform().position().z;
    world = cam->ScreenToWorldPoint({screen, d});
    return true;
}

void LineDrawer::OnFrame() {
    const engine::EventSystem* events = engine::EventSystem::current();
    const bool overUi = events && events->IsPointerOverGameObject();
    const glm::vec3 mouse = engine::Input::mousePosition();

    if (engine::Input::GetMouseButtonDown(0) && overUi) {
        CreateLine();
        drawingInProgress = true;
        UpdateUILine(mouse);
        return;
    }
    if (!drawingInProgress) return;
    if (!engine::Input::GetMouseButton(0) || !overUi) {
        if (engine::Input::GetMouseButtonUp(0) || !overUi) {
            drawingInProgress = false;
            engine::Log::Info("drawing ended");
        }
        return;
    }
    glm::vec3 w;
    if (!ToWorld(glm::vec2(mouse), w) || fingerPositions.empty()) return;
    if (glm::distance(w, glm::vec3(fingerPositions.back(), 0.0f)) > 1.0f) {
        UpdateLine({w.x, w.y});
        UpdateUILine(mouse);
    }
}

void LineDrawer::CreateLine() {
    engine::GameObject* line =
        engine::Instantiate(lineTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    currentLine = line;
    lineRenderer = line ? line->GetComponent<engine::LineRenderer>() : nullptr;
    fingerPositions.clear();
    glm::vec3 w(0.0f);
    // Without a main camera w keeps its zero value, so the line starts at the world origin.
    ToWorld(glm::vec2(engine::Input::mousePosition()), w);
    // A line needs two ends, so the press point goes in twice and the line starts with no length.
    fingerPositions.push_back({w.x, w.y});
    fingerPositions.push_back({w.x, w.y});
    if (engine::LineRenderer* lr = lineRenderer.Get()) {
        lr->SetPosition(0, glm::vec3(fingerPositions[0], 0.0f));
        lr->SetPosition(1, glm::vec3(fingerPositions[1], 0.0f));
    }
}

void LineDrawer::UpdateLine(glm::vec2 newFingerPosition) {
    fingerPositions.push_back(newFingerPosition);
    if (engine::LineRenderer* lr = lineRenderer.Get()) {
        // The count grows before the write: from 2 positions it goes to 3, and the new point takes
        // index 2.
        lr->SetPositionCount(lr->positionCount() + 1);
        lr->SetPosition(lr->positionCount() - 1, glm::vec3(newFingerPosition, 0.0f));
    }
}

void LineDrawer::UpdateUILine(glm::vec3 _point) {
    l.push_back({_point.x, _point.y});
    if (engine::UILineRenderer* poly = canvasPolyline.Get()) poly->SetPoints(l);
    glm::vec3 w(0.0f);
    // Filled only when there is a main camera, so castedL can hold fewer points than l.
    if (ToWorld({_point.x, _point.y}, w)) castedL.push_back(w);
}
