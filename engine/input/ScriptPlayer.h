#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// One timed event of an input script.
struct ScriptEvent {
    enum class Type {
        TouchDown,
        TouchMove,
        TouchUp,
        MouseDown,
        MouseMove,
        MouseUp,
        Click,
        Key,
        Wait
    };
    int number = 0;  // 1-based place in the script, for messages
    double t = 0.0;  // seconds of real time from the start
    Type type = Type::MouseMove;
    glm::vec2 position{0.0f};
    bool hasPosition = false;
    int finger = 0;
    int button = 0;
    // click and wait: the object name of a canvas element, or several as "NextButton|RetryButton"
    // (the first of them that is up)
    std::string target;
    double timeout = 10.0;  // wait: seconds of real time before the script gives up
    // A positioned event with "on": the position is a fraction (0 to 1) of that canvas element's
    // screen rectangle, so one script draws on the board at any window size.
    std::string on;
    Key key = Key::P;
};

// Reads a script: a JSON list of objects such as
//   {"t": 0.5, "type": "touch_down", "x": 270, "y": 300, "finger": 0}
//   {"t": 1.0, "type": "click", "target": "PlayButton"}
//   {"t": 2.0, "type": "key", "key": "Escape"}
//   {"t": 2.5, "type": "wait", "target": "NextButton", "timeout": 20}
//   {"t": 3.0, "type": "touch_move", "on": "DrawingBox", "x": 0.5, "y": 0.25}
// with the types touch_down, touch_move, touch_up, mouse_down, mouse_move, mouse_up, click, key
// and wait (positions in screen pixels, origin at the bottom left). Nothing, with one line saying
// what is wrong (and in which event) in *error, when it does not parse.
std::optional<std::vector<ScriptEvent>> ParseInputScript(const std::string& json,
                                                         std::string* error);
std::optional<std::vector<ScriptEvent>> LoadInputScript(const std::string& path,
                                                        std::string* error);

// The key of a name as scripts write it ("P", "Escape" or "Back", "D", "Space", "Return").
std::optional<Key> KeyFromName(const std::string& name);

// Plays a script into the input feed on the frame loop's real clock, so it runs the same while the
// game's time scale is 0. A wait event holds the script until the named element is active: the
// script's own clock stands still meanwhile, so every later event keeps its distance in time from
// the wait (a stroke drawn after a wait is drawn at the same pace however long the wait took).
class ScriptPlayer {
  public:
    // Finds the screen position of an active canvas element by object name (nothing when there is
    // none, or when it is a control that does not take presses now).
    using Locator = std::function<std::optional<glm::vec2>(const std::string& name)>;
    // Finds the screen rectangle of a canvas element (lower left corner and size).
    using RectLocator = std::function<std::optional<glm::vec4>(const std::string& name)>;

    ScriptPlayer(std::vector<ScriptEvent> events, Locator locate, RectLocator locateRect = {});

    // Feeds every event due at `now` seconds. Stops at an event that cannot be played (a click on
    // an element that does not exist, a wait whose element did not come in time) and keeps the
    // reason.
    void Poll(double now);

    bool finished() const { return next_ >= events_.size(); }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // How far the script's clock is behind the real one: the time spent in waits so far.
    double delay() const { return delay_; }

  private:
    // Where the first active element named in a "A|B" target is.
    std::optional<glm::vec2> LocateAny(const std::string& target) const;
    std::vector<ScriptEvent> events_;
    Locator locate_;
    RectLocator locateRect_;
    size_t next_ = 0;
    double delay_ = 0.0;
    std::string error_;
};

}  // namespace engine
