#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class UILineDrawer;

// Help for a player whose walker has stopped getting anywhere: while the
// player's walker is flagged stuck during the race (the walker's own 5-second
// progress check), a short prompt above the drawing board says to draw again
// and a glow around the board pulses. The prompt hides while the finger draws;
// when a stroke builds no legs (a tap) it comes back `comebackDelay` seconds
// later. New legs clear the flag and the prompt with it, and so does the walker
// getting `recoveredDistance` units beyond where it was flagged. It changes
// nothing in the race: it only reads the walker and the board.
class StuckPrompt : public engine::Component {
  public:
    engine::Ref<engine::GameObject> prompt;  // the panel with its text
    engine::Ref<engine::Image> glow;         // behind the board; its alpha pulses
    engine::Ref<UILineDrawer> board;
    float comebackDelay = 1.5f;       // game seconds after a stroke that built nothing
    float recoveredDistance = 10.0f;  // world units along the course
    float pulseRate = 1.5f;           // pulses per second
    float glowAlpha = 0.85f;          // the glow's alpha at the top of a pulse

    void OnFirstFrame() override;
    void OnFrame() override;

    // True while the prompt is up.
    bool showing() const { return showing_; }

  private:
    void Show(bool on);

    bool showing_ = false;
    int seenFlags_ = 0;
    float flaggedX_ = 0.0f;
    bool wasDrawing_ = false;
    double quietUntil_ = -1.0;
};
