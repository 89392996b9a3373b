/*
 * Holds one global snapshot of the current frame's input and answers queries from it. A backend
 * writes the snapshot through State after BeginFrame has cleared last frame's edges, and the
 * getters then read it without changing it.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {
InputState g_state;
int Idx(Key k) {
    return static_cast<int>(k);
}
}  // namespace

void InputState::BeginFrame() {
    for (int i = 0; i < 3; ++i)
        mouseDown[i] = mouseUp[i] = false;
    for (int i = 0; i < Idx(Key::Count); ++i)
        keyDown[i] = keyUp[i] = false;
    // A finished touch stays for the frame that reports its end. It has to go before the loop
    // below, which would turn it into a resting one.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) {
                                     return t.phase == TouchPhase::Ended ||
                                            t.phase == TouchPhase::Canceled;
                                 }),
                  touches.end());
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
}

InputState& Input::State() {
    return g_state;
}
int Input::touchCount() {
    return static_cast<int>(g_state.touches.size());
}
Touch Input::GetTouch(int index) {
    // The default touch has finger 0 and phase Began, so check touchCount first to tell it from a
    // real one.
    if (index < 0 || index >= touchCount()) return Touch{};
    return g_state.touches[index];
}
bool Input::GetMouseButtonDown(int b) {
    return InputState::IsMouseButton(b) && g_state.mouseDown[b];
}
bool Input::GetMouseButton(int b) {
    return InputState::IsMouseButton(b) && g_state.mouseHeld[b];
}
bool Input::GetMouseButtonUp(int b) {
    return InputState::IsMouseButton(b) && g_state.mouseUp[b];
}
glm::vec3 Input::mousePosition() {
    return g_state.mousePosition;
}
bool Input::GetKeyDown(Key k) {
    return g_state.keyDown[Idx(k)];
}
bool Input::GetKey(Key k) {
    return g_state.keyHeld[Idx(k)];
}
bool Input::GetKeyUp(Key k) {
    return g_state.keyUp[Idx(k)];
}

}  // namespace engine
