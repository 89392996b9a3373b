/*
 * Shows the stored preferences and the cloud sign-in state on the settings panel, and writes
 * switch changes back. Opening the panel pulls everything in through RefreshUI; a flipped switch
 * goes the other way, through StoreSwitch into the persistent data and its saved preferences. Data
 * and cloud are looked up from the game manager on each use and may be null, so every path tests
 * them first.
 */
#include "game/menus/SettingsUI.h"

#include "engine/platform/AppInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace {

PersistentData* Data() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->PersistentData.Get() : nullptr;
}

// Null as soon as one link of the chain is: game manager, persistent data or the cloud part.
GoogleSavedGames* Cloud() {
    PersistentData* data = Data();
    return data ? data->googleSavedGames.Get() : nullptr;
}

// A switch's preference: 1 when it is on, 0 when off, stored at once.
void StoreSwitch(std::int32_t PersistentData::*preference, engine::Toggle* toggle) {
    PersistentData* data = Data();
    if (!data || !toggle) return;
    data->*preference = toggle->isOn() ? 1 : 0;
    data->SavePrefs();
}

}  // namespace

void SettingsUI::OpenThis() {
    UIScreen::OpenThis();
    RefreshUI();
}

void SettingsUI::CloseThis() {
    UIScreen::CloseThis();
}

// Each control is tested on its own, so a panel built with only some of them still refreshes the
// rest.
void SettingsUI::RefreshUI() {
    PersistentData* data = Data();
    // Raises the toggle's change when the state moves, which writes the same value back.
    if (vibrationToggle && data) vibrationToggle->SetIsOn(data->vibration == 1);
    // Only a stored 1 shows as on.
    if (soundToggle && data) soundToggle->SetIsOn(data->sound == 1);
    if (musicToggle && data) musicToggle->SetIsOn(data->music == 1);

    GoogleSavedGames* cloud = Cloud();
    const bool signedIn = cloud && cloud->signInStatus == engine::SignInStatus::Success;
    // Where the platform has no account (a browser), the save stays on this device only.
    const bool offered = !cloud || !cloud->gameServices || cloud->gameServices->SignInOffered();
    // Pressable only while signed out on a platform that offers an account. A missing cloud part
    // counts as offered, so the button then stays pressable, but ManualSignIn does nothing.
    if (signInButton) signInButton->interactable = !signedIn && offered;
    if (signInButtonText) signInButtonText->text = signedIn ? "Signed In" : "Sign In";
    if (signedInAsText) {
        // The signed-out text goes in first and is replaced below, so being signed in wins
        // whatever the platform offers.
        signedInAsText->text = offered ? "NOT SIGNED IN" : "SIGN-IN IS NOT AVAILABLE HERE";
        if (signedIn) {
            const std::string name =
                cloud->gameServices ? cloud->gameServices->GetUserDisplayName() : std::string();
            signedInAsText->text = "Signed in as " + name;
        }
    }
    if (versionText) versionText->text = "v" + engine::Application::version();
}

void SettingsUI::ToggleVibration(engine::Toggle* toggle) {
    StoreSwitch(&PersistentData::vibration, toggle);
}

void SettingsUI::ToggleSound(engine::Toggle* toggle) {
    StoreSwitch(&PersistentData::sound, toggle);
}

void SettingsUI::ToggleMusic(engine::Toggle* toggle) {
    StoreSwitch(&PersistentData::music, toggle);
}

void SettingsUI::ManualSignIn() {
    if (GoogleSavedGames* cloud = Cloud()) cloud->ManualAuthenticate();
}
