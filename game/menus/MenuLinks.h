#pragma once

#include <string>

// The web addresses the menus open (content/menus.json).
struct MenuLinks {
    // Where the player writes a review: the review panel and the desktop's review dialog.
    std::string reviewURL;
    // The team's other games.
    std::string otherGamesURL;
};
