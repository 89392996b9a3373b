#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin at the bottom left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { P, Escape, D, Space, Return, Count };

// What the input looks like in the current frame. A backend (the window, a
// script, a test) writes it in the frame's input step; game code reads it
// through Input.
struct InputState {
    // The mouse's buttons: 0 left, 1 right, 2 middle.
    static constexpr int kMouseButtons = 3;
    static bool IsMouseButton(int b) { return b >= 0 && b < kMouseButtons; }

    std::vector<Touch> touches;
    glm::vec3 mousePosition{0.0f};  // screen pixels, origin at the bottom left, z = 0
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};  // went down in this frame
    bool mouseUp[3] = {false, false, false};    // went up in this frame
    bool keyHeld[static_cast<int>(Key::Count)] = {};
    bool keyDown[static_cast<int>(Key::Count)] = {};
    bool keyUp[static_cast<int>(Key::Count)] = {};

    // Clears the per-frame edges (down / up) and finished touches, keeping what
    // is held; call at the start of a frame before applying new events.
    void BeginFrame();
};

// Read access for game code.
class Input {
  public:
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec3 mousePosition();
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);

    // The state backends write.
    static InputState& State();
};

}  // namespace engine
