/*
 * Turns pointer input into strokes: each frame OnFrame looks at the mouse first, then at the first
 * touch, and decides whether a stroke opens, grows or ends. An accepted point goes into a
 * board-scaled list for the canvas line and, when there is a draw camera, into a world list for
 * onStrokeFinished. drawingInProgress and strokeByTouch_ carry the state from frame to frame.
 * Opening a stroke does not empty the lists, so a stroke has to close through EndStroke, which
 * does.
 */
#include "game/drawing/UILineDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILineRenderer.h"
#include "game/data/PersistentData.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/frame/GameManager.h"

namespace {
// Must match the tag BuildDrawingBoard puts on the paper, or no press opens a stroke.
constexpr const char* kBoardTag = "DrawingBox";
constexpr int kPulseMs = 20;
}  // namespace

void UILineDrawer::OnCreate() {
    if (uiLineRenderer) {
        if (auto* rt = uiLineRenderer->gameObject().GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition({0.0f, 0.0f});
    }
#ifndef __ANDROID__
    // On a desktop the mouse stands in for the finger.
    useMouse = true;
#endif
}

// Divides by the paper's scale because the stroke's layer multiplies it back: at scale 2, pixel x
// 300 is stored as 150 and drawn at 300 again.
glm::vec3 UILineDrawer::BoardPoint(glm::vec2 screen) const {
    glm::vec3 scale(1.0f);
    if (rectTransform) scale = rectTransform->transform().localScale();
    return {screen.x / scale.x, screen.y / scale.y, 0.0f};
}

// Distance along world z that ScreenToWorldPoint needs: a board at z 0 with the main camera at z
// -10 gives 10.
float UILineDrawer::Depth() const {
    const float cameraZ = mainCamera ? mainCamera->transform().position().z : 0.0f;
    return transform().position().z - cameraZ;
}

// A finger that crosses another element keeps its stroke open but adds points
// only once it is back over the board, so a moved point needs the board itself
// under the pointer, not just any element.
bool UILineDrawer::OverSelectedBoard(glm::vec2 screen) const {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events || !BoardSelected()) return false;
    engine::GameObject* hit = events->RaycastTop(screen);
    engine::GameObject* board = events->currentSelectedGameObject();
    // A hit on a child of the board counts as the board too.
    return hit && (hit == board || hit->transform().IsChildOf(&board->transform()));
}

bool UILineDrawer::BoardSelected() const {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return false;
    engine::GameObject* selected = events->currentSelectedGameObject();
    return selected && selected->CompareTag(kBoardTag);
}

void UILineDrawer::GiveRendererPoints() {
    if (uiLineRenderer) uiLineRenderer->SetPoints(screenSpacePositions);
}

void UILineDrawer::AddTouchPoint(glm::vec3 p) {
    PersistentData* data = GameManager::Instance->PersistentData.Get();
    if (data && data->vibration == 1) engine::Haptics::Vibrate(kPulseMs);
    previousTouchPosition = p;
    screenSpacePositions.emplace_back(p.x, p.y);
    if (drawCamera)
        worldSpacePositions.push_back(drawCamera->ScreenToWorldPoint({p.x, p.y, Depth()}));
    GiveRendererPoints();
}

// Unlike a touch point, a mouse point gives no vibration, and its world point comes from the raw
// pointer position rather than from p.
void UILineDrawer::AddMousePoint(glm::vec3 p) {
    const glm::vec3 raw = engine::Input::mousePosition();
    previousMousePosition = raw;
    screenSpacePositions.emplace_back(p.x, p.y);
    if (drawCamera)
        worldSpacePositions.push_back(drawCamera->ScreenToWorldPoint({raw.x, raw.y, Depth()}));
    GiveRendererPoints();
}

void UILineDrawer::OpenStroke(glm::vec3 boardPoint, bool touch) {
    drawingInProgress = true;
    strokeByTouch_ = touch;
    if (uiLineRenderer) uiLineRenderer->SetEnabled(true);
    if (touch) {
        AddTouchPoint(boardPoint);
    } else {
        AddMousePoint(boardPoint);
    }
    // Told last, so the listener finds the first point already stored.
    if (onStrokeOpened) onStrokeOpened();
}

void UILineDrawer::EndStroke() {
    // Runs before the lists are cleared and passes the live list by reference, so a listener must
    // copy what it wants to keep. A plain tap leaves one point and is wiped without being
    // reported.
    if (worldSpacePositions.size() >= 2 && onStrokeFinished) onStrokeFinished(worldSpacePositions);
    if (uiLineRenderer) {
        if (!uiLineRenderer->points.empty()) uiLineRenderer->SetPoints({});
        uiLineRenderer->SetEnabled(false);
    }
    screenSpacePositions.clear();
    worldSpacePositions.clear();
}

void UILineDrawer::OnFrame() {
    engine::EventSystem* events = engine::EventSystem::current();
    auto overUi = [events](int pointer) {
        return events && events->IsPointerOverGameObject(pointer);
    };

    // Where the pointer is matters only when a stroke opens or is open: the
    // look-up through the canvases is left out on every other frame. A stroke
    // belongs to the pointer kind that began it; the other kind waits for its end.
    const bool touchStroke = drawingInProgress && strokeByTouch_;
    if (useMouse && !touchStroke && (engine::Input::GetMouseButtonDown(0) || drawingInProgress)) {
        const glm::vec3 mouse = engine::Input::mousePosition();
        const bool overMouse = overUi(engine::EventSystem::kMousePointer);
        if (engine::Input::GetMouseButtonDown(0) && overMouse && BoardSelected()) {
            OpenStroke(BoardPoint({mouse.x, mouse.y}), false);
        } else if (drawingInProgress) {
            // A held mouse over some other element matches neither branch: the stroke stays open
            // and gains nothing.
            if (engine::Input::GetMouseButton(0) && overMouse &&
                OverSelectedBoard({mouse.x, mouse.y})) {
                // Measured in screen pixels from the last accepted point, and strictly greater:
                // with a minimum of 25, a move of (15, 20) is exactly 25 and adds nothing.
                if (glm::distance(mouse, previousMousePosition) > minDistanceBetweenPoints)
                    AddMousePoint(BoardPoint({mouse.x, mouse.y}));
            } else if (engine::Input::GetMouseButtonUp(0) || !overMouse) {
                drawingInProgress = false;
                EndStroke();
            }
        }
    }

    if (drawingInProgress && !strokeByTouch_) return;
    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    const bool overTouch = overUi(touch.fingerId);
    if (touch.phase == engine::TouchPhase::Began && overTouch && BoardSelected()) {
        OpenStroke(BoardPoint(touch.position), true);
        return;
    }
    if (!drawingInProgress) return;
    if (touch.phase == engine::TouchPhase::Moved && overTouch &&
        OverSelectedBoard(touch.position)) {
        const glm::vec3 raw(touch.position.x, touch.position.y, 0.0f);
        if (glm::distance(raw, previousTouchPosition) > minDistanceBetweenPoints)
            AddTouchPoint(BoardPoint(touch.position));
        return;
    }
    // A finger that rests, or moves over another element, stops here; only lifting it or leaving
    // the interface goes on to end the stroke.
    if (touch.phase != engine::TouchPhase::Ended && overTouch) return;
    // Cleared before EndStroke, so the finish listener already sees the board as idle.
    drawingInProgress = false;
    EndStroke();
}
