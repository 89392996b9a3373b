#pragma once

#include <string>

#include "game/uikit/UIScreen.h"

// The panel that asks the player for a review: its button opens the review address and
// remembers in the save record that the player went there.
class ReviewUI : public UIScreen {
  public:
    // The address to open.
    std::string feedbackURL;

    void OpenThis() override;
    void CloseThis() override;
    // Marks the record, opens the address, closes the panel.
    void GoToURL();
};
