#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {

// Where input backends (the window, a script, a test) put what the player did. Events wait in a
// queue until the frame's input step, which clears last frame's edges (went down, went up, finished
// touches) and applies them in order. An event that would undo an edge made in the same frame (a
// touch that ends in the frame it began, a button released in the frame it went down) waits for
// the next frame, so game code always sees the press for one frame first; so do the events of the
// same finger, button or key after it. Positions are screen pixels, origin at the bottom left.
class InputFeed {
  public:
    static void TouchDown(int fingerId, glm::vec2 position);
    static void TouchMove(int fingerId, glm::vec2 position);
    static void TouchUp(int fingerId, glm::vec2 position);
    static void TouchCancel(int fingerId);
    static void MouseMove(glm::vec2 position);
    static void MouseDown(int button);
    static void MouseUp(int button);
    static void KeyDown(Key key);
    static void KeyUp(Key key);

    // The frame's input step: new edges from the queued events.
    static void ApplyFrame();
    // Drops queued events and resets the input state (tests, scene set-up).
    static void Reset();
    // Events still waiting.
    static size_t pending();
};

// The frame system that runs the input step: every backend's poll, then the feed. Add it to the
// world before any other system that reads input.
class InputSystem : public FrameSystem {
  public:
    // Backends run in the order added; each puts its events into the feed.
    void AddBackend(std::function<void()> poll) { backends_.push_back(std::move(poll)); }
    void BeginFrame() override;

  private:
    std::vector<std::function<void()>> backends_;
};

}  // namespace engine
