#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/uikit/UIScreen.h"

namespace engine {
class Button;
class Text;
class Toggle;
class Transform;
}  // namespace engine

// The settings panel: the vibration, sound and music switches, who is signed in to the cloud with
// the sign-in button, and the game's version. Opening it brings its texts up to date; they do not
// change by themselves while it is open (a sign-in shows the next time it opens).
class SettingsUI : public UIScreen {
  public:
    // Vibration on or off.
    engine::Ref<engine::Toggle> vibrationToggle;
    // Sound effects on or off.
    engine::Ref<engine::Toggle> soundToggle;
    // Music on or off.
    engine::Ref<engine::Toggle> musicToggle;
    // Who is signed in.
    engine::Ref<engine::Text> signedInAsText;
    // Starts a manual sign-in.
    engine::Ref<engine::Button> signInButton;
    // The caption of that button.
    engine::Ref<engine::Text> signInButtonText;
    // The app version.
    engine::Ref<engine::Text> versionText;
    // The list that holds the switches; further switches go in as rows (uikit::ToggleRow).
    engine::Ref<engine::Transform> toggleList;

    // Makes the panel active, then brings it up to date.
    void OpenThis() override;
    void CloseThis() override;
    // The vibration switch changed: stores the preference at once.
    void ToggleVibration(engine::Toggle* toggle);
    // The sound and music switches changed: each stores the preferences at once, like vibration.
    void ToggleSound(engine::Toggle* toggle);
    void ToggleMusic(engine::Toggle* toggle);
    // The sign-in button: asks the cloud part to sign in.
    void ManualSignIn();

  private:
    void RefreshUI();
};
