#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class RectTransform;
class Transform;
class World;
}  // namespace engine
class EndgameUI;
class UIScreen;

// The row of buttons between races: UPGRADES, SKINS, the settings gear, the privacy button and
// a place for the chest. It shows on the level screen until the first stroke starts placing
// the players, hides for the race, and comes back with the end-of-race panel's buttons.
//
// A button opens whatever is attached to it; a button with nothing attached is not shown:
//
//     bar->Attach(MenuBar::kUpgrades, modsUi);   // any screen with OpenThis()
//     bar->SetOpener(MenuBar::kSkins, [] { ... });
//
// The chest builds itself into `chestSlot`.
class MenuBar : public engine::Component {
  public:
    static constexpr const char* kUpgrades = "Upgrades";
    static constexpr const char* kSkins = "Skins";
    static constexpr const char* kSettings = "Settings";

    // The row itself, shown and hidden as a whole (the bar's own object stays active).
    engine::Ref<engine::GameObject> row;
    // The end-of-race panel, whose buttons bring the bar back.
    engine::Ref<EndgameUI> endgame;
    // The element the chest of the cases goes into: the whole window, under the bar's row, so
    // the chest comes and goes with the bar; the bar's buttons keep clear of its upper left
    // below the gear.
    engine::Ref<engine::RectTransform> chestSlot;

    // What the button `name` opens; an empty function detaches it.
    void SetOpener(const std::string& name, std::function<void()> open);
    // Attaches a screen: the button calls its OpenThis. The screen may go away; the button then
    // does nothing.
    template <typename Screen>
    void Attach(const std::string& name, Screen* screen) {
        engine::Ref<Screen> target(screen);
        SetOpener(name, [target] {
            if (Screen* s = target.Get()) s->OpenThis();
        });
    }
    // Presses the button `name` as a player would; false when it has nothing attached.
    bool Open(const std::string& name);

    // Whether the bar belongs on the screen now.
    bool ShouldShow() const;

    void OnEnable() override;
    // After the frame's work, so the bar goes in the frame the placing starts.
    void OnAfterFrame() override;

  private:
    friend MenuBar* BuildMenuBar(engine::World&, engine::Transform&, EndgameUI*);
    void Refresh();

    std::map<std::string, engine::Ref<engine::Button>> buttons_;
    std::map<std::string, std::function<void()>> openers_;
};

// The bar on the level's canvas `parent`, with the privacy button's consent controller on its
// row. Element names, for scripts: "MenuBar" (the row), "UpgradesButton", "SkinsButton",
// "SettingsButton", "PrivacyButton", "ChestSlot".
MenuBar* BuildMenuBar(engine::World& world, engine::Transform& parent, EndgameUI* endgame);
