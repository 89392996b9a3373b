/*
 * Translates one SDL event at a time into InputFeed calls. Handle first sets up two conversions
 * into drawable pixels, one for mouse points and one for SDL's 0 to 1 finger positions, then picks
 * the feed call by event type. Finger events also go through FingerFor, whose map must see a
 * finger's down event before its motion or up events count. Events of an input type that map to
 * nothing here are still reported as handled.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <set>

#include "engine/input/InputFeed.h"

namespace engine {
namespace {

std::optional<Key> KeyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_P:
            return Key::P;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        default:
            return std::nullopt;
    }
}

int ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// Returns the number already held by this SDL finger, or assigns one when allocate is set; -1
// means unknown. With fingers 0 and 2 down, the loop stops at 1, so a new finger gets 1.
int SdlInput::FingerFor(std::int64_t sdlFinger, bool allocate) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    std::set<int> used;
    for (const auto& [k, v] : fingers_)
        used.insert(v);
    int id = 0;
    while (used.count(id))
        ++id;
    fingers_[sdlFinger] = id;
    return id;
}

bool SdlInput::Handle(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    const glm::vec2 win(std::max(windowSize.x, 1), std::max(windowSize.y, 1));
    const glm::vec2 draw(std::max(drawableSize.x, 1), std::max(drawableSize.y, 1));
    // SDL counts y downwards, hence the flip. With a 400x300 window and an 800x600 drawable, (100,
    // 50) becomes (200, 500).
    auto fromWindow = [&](float x, float y) {
        return glm::vec2(x * draw.x / win.x, draw.y - y * draw.y / win.y);
    };
    auto fromNormalised = [&](float x, float y) {
        return glm::vec2(x * draw.x, (1.0f - y) * draw.y);
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // a touch already reported
            InputFeed::MouseMove(
                fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const int b = ButtonOf(e.button.button);
            if (b < 0) return true;
            // The position goes in before the button, so a press or release is never paired with
            // an older pointer position.
            InputFeed::MouseMove(
                fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                InputFeed::MouseDown(b);
            else
                InputFeed::MouseUp(b);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
#if SDL_VERSION_ATLEAST(2, 0, 10)
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse, reported as such
#endif
            const glm::vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
            const int id = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            // A motion or up event for a finger whose down event was not seen is dropped.
            if (id < 0) return true;
            if (e.type == SDL_FINGERDOWN) {
                InputFeed::TouchDown(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                InputFeed::TouchMove(id, p);
            } else {
                InputFeed::TouchUp(id, p);
                // Erased only after TouchUp has used the id; from here on the number is free for
                // the next finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Keys held down make SDL send repeated down events; only the first one passes.
            if (e.key.repeat) return true;
            const auto k = KeyOf(e.key.keysym.scancode);
            if (!k) return true;
            if (e.type == SDL_KEYDOWN)
                InputFeed::KeyDown(*k);
            else
                InputFeed::KeyUp(*k);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine
