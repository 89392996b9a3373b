#pragma once

#include <vector>

#include "engine/core/Component.h"

// Base of every screen the player opens between races (settings, shop, loadout, cases...). It
// sits on the screen's root object: opening makes that object active and closing inactive, and
// the open screens form a stack in the order they were opened. The back key (Escape on the
// desktop) closes the topmost open screen, one per press.
//
// A screen's root is built by uikit::MakeScreen, whose backdrop covers the window, so an open
// screen takes every press: nothing reaches the drawing board or the race below it.
class UIScreen : public engine::Component {
  public:
    // Off: the back key passes this screen by (a screen that must be answered).
    bool closesOnBack = true;

    // Makes the screen's object active; it becomes the topmost screen.
    virtual void OpenThis();
    // Makes the screen's object inactive.
    virtual void CloseThis();
    bool IsOpen() const { return isActiveAndEnabled(); }

    // The open screens, the first opened first; the last is the topmost.
    static std::vector<UIScreen*> OpenScreens();
    static UIScreen* Topmost();
    // Whether a screen closed itself on the back key in this frame; the level's own use of the
    // key (leaving the game on a phone) waits for a press that no screen took.
    static bool BackKeyTakenThisFrame();

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
};
