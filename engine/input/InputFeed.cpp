/*
 * Queues raw input events and applies them to the shared input state once a frame, so that quick
 * changes are not lost. An event that would hide another one of the same frame, such as a release
 * right after its press, waits for the next frame, and later events of its channel wait behind it.
 * InputSystem polls its backends first and then calls ApplyFrame, so what they queue counts in the
 * same frame.
 */
#include "engine/input/InputFeed.h"

#include <algorithm>
#include <deque>
#include <set>

namespace engine {
namespace {

enum class Kind {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseMove,
    MouseDown,
    MouseUp,
    KeyDown,
    KeyUp
};

struct Event {
    Kind kind;
    int id;  // finger, button or key
    glm::vec2 position{0.0f};
};

std::deque<Event> g_queue;

// A channel is what an event acts on; once one event of a channel waits, the later ones do too.
int Channel(const Event& e) {
    switch (e.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
        case Kind::TouchCancel:
            // The offsets keep the kinds apart: button 1 is channel 101, key 2 is 202 and finger 0
            // is 1000. Channel 0, the mouse position, is never held back.
            return 1000 + e.id;
        case Kind::MouseDown:
        case Kind::MouseUp:
            return 100 + e.id;
        case Kind::KeyDown:
        case Kind::KeyUp:
            return 200 + e.id;
        case Kind::MouseMove:
            return 0;
    }
    return 0;
}

Touch* FindTouch(InputState& s, int finger) {
    for (Touch& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

bool ValidKey(int k) {
    return k >= 0 && k < static_cast<int>(Key::Count);
}

// Applies the event, or returns false when it has to wait for the next frame.
bool Apply(InputState& s, const Event& e) {
    switch (e.kind) {
        case Kind::TouchDown: {
            Touch* t = FindTouch(s, e.id);
            if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled))
                return false;  // the old touch of this finger is still being reported
            if (t) {           // a down we never saw go up: treat it as a move
                // Deltas add up over the frame: moves from 10 to 14 and on to 20 give 4 + 6 = 10.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                return true;
            }
            Touch n;
            n.fingerId = e.id;
            n.position = e.position;
            n.phase = TouchPhase::Began;
            s.touches.push_back(n);
            return true;
        }
        case Kind::TouchMove: {
            Touch* t = FindTouch(s, e.id);
            // Returning true uses the event up, so a move without a live touch is dropped instead
            // of waiting.
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
                return true;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // Began survives a move in the same frame, or game code would miss the start of the
            // touch.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* t = FindTouch(s, e.id);
            if (!t) return true;
            // A touch that began in this frame shows Began until the next one, and its end waits.
            if (t->phase == TouchPhase::Began) return false;
            if (e.kind == Kind::TouchUp) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
            }
            t->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
        }
        case Kind::MouseMove:
            s.mousePosition = glm::vec3(e.position, 0.0f);
            return true;
        case Kind::MouseDown:
            if (!InputState::IsMouseButton(e.id)) return true;
            if (s.mouseUp[e.id]) return false;
            // Only a change from up to down sets the edge, so a repeated press of a held button
            // gives none. With the wait above, a button never shows down and up in one frame; keys
            // follow the same rules.
            if (!s.mouseHeld[e.id]) s.mouseDown[e.id] = true;
            s.mouseHeld[e.id] = true;
            return true;
        case Kind::MouseUp:
            if (!InputState::IsMouseButton(e.id)) return true;
            if (s.mouseDown[e.id]) return false;
            if (s.mouseHeld[e.id]) s.mouseUp[e.id] = true;
            s.mouseHeld[e.id] = false;
            return true;
        case Kind::KeyDown:
            if (!ValidKey(e.id)) return true;
            if (s.keyUp[e.id]) return false;
            if (!s.keyHeld[e.id]) s.keyDown[e.id] = true;
            s.keyHeld[e.id] = true;
            return true;
        case Kind::KeyUp:
            if (!ValidKey(e.id)) return true;
            if (s.keyDown[e.id]) return false;
            if (s.keyHeld[e.id]) s.keyUp[e.id] = true;
            s.keyHeld[e.id] = false;
            return true;
    }
    return true;
}

void Push(Kind k, int id, glm::vec2 p = glm::vec2(0.0f)) {
    g_queue.push_back({k, id, p});
}

}  // namespace

void InputFeed::TouchDown(int f, glm::vec2 p) {
    Push(Kind::TouchDown, f, p);
}
void InputFeed::TouchMove(int f, glm::vec2 p) {
    Push(Kind::TouchMove, f, p);
}
void InputFeed::TouchUp(int f, glm::vec2 p) {
    Push(Kind::TouchUp, f, p);
}
void InputFeed::TouchCancel(int f) {
    Push(Kind::TouchCancel, f);
}
void InputFeed::MouseMove(glm::vec2 p) {
    Push(Kind::MouseMove, 0, p);
}
void InputFeed::MouseDown(int b) {
    Push(Kind::MouseDown, b);
}
void InputFeed::MouseUp(int b) {
    Push(Kind::MouseUp, b);
}
void InputFeed::KeyDown(Key k) {
    Push(Kind::KeyDown, static_cast<int>(k));
}
void InputFeed::KeyUp(Key k) {
    Push(Kind::KeyUp, static_cast<int>(k));
}

void InputFeed::ApplyFrame() {
    InputState& s = Input::State();
    s.BeginFrame();
    std::deque<Event> waiting;
    std::set<int> blocked;
    while (!g_queue.empty()) {
        const Event e = g_queue.front();
        g_queue.pop_front();
        const int ch = Channel(e);
        // Keeps a channel in order. For down, up, down in one frame, the first down applies now,
        // the up in the next frame and the last down in the third. Without the block, the last
        // down would overtake the up and be swallowed as a repeat.
        if (ch != 0 && blocked.count(ch)) {
            waiting.push_back(e);
            continue;
        }
        if (!Apply(s, e)) {
            waiting.push_back(e);
            if (ch != 0) blocked.insert(ch);
        }
    }
    // Put back only after the loop, which would otherwise never run empty. Events pushed later
    // queue up behind these.
    g_queue = std::move(waiting);
}

// Also forgets what is held, without reporting any release.
void InputFeed::Reset() {
    g_queue.clear();
    Input::State() = InputState{};
}

size_t InputFeed::pending() {
    return g_queue.size();
}

void InputSystem::BeginFrame() {
    for (auto& poll : backends_)
        poll();
    InputFeed::ApplyFrame();
}

}  // namespace engine
