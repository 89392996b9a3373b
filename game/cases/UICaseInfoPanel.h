#pragma once

#include "game/uikit/UIScreen.h"

// The information panel over the case screen (what the cases hold and how often they open). It
// is a screen of its own on the screen stack, so the back key closes it before the case screen.
class UICaseInfoPanel : public UIScreen {};
