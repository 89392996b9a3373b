#pragma once

#include "game/menus/MenuLinks.h"

namespace engine {
class Transform;
class World;
}  // namespace engine
class ReviewUI;
class SettingsUI;

// The settings screen and the review panel of a level, built closed under `canvas` (a screens
// canvas). Settings offers the review panel and the other games. Element names, for scripts:
//   settings: "SettingsScreen", "SettingsScreenClose", "VibrationToggle", "SignedInAsText",
//     "SignInButton" (caption "SignInButtonText"), "VersionText", "RateButton",
//     "OtherGamesButton", the switch list "SettingsToggles";
//   review panel: "ReviewScreen", "ReviewScreenClose", "ReviewGoButton", "ReviewLaterPanelButton".
struct MenuScreens {
    SettingsUI* settings = nullptr;
    ReviewUI* review = nullptr;
};
MenuScreens BuildMenuScreens(engine::World& world, engine::Transform& canvas,
                             const MenuLinks& links);
