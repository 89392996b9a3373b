#pragma once

#include <string>

#include "engine/core/Component.h"

// A button's action that opens a web page (the team's other games).
class OthergamesUI : public engine::Component {
  public:
    // The address to open.
    std::string feedbackURL;

    void OpenURL();
};
