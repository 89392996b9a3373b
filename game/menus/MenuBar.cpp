#include "game/menus/MenuBar.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/UIConsentController.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/EndgameUI.h"
#include "game/race/LevelManager.h"
#include "game/uikit/UiKit.h"

namespace {

bool ActiveSelf(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeSelf();
}

}  // namespace

void MenuBar::SetOpener(const std::string& name, std::function<void()> open) {
    if (open) {
        openers_[name] = std::move(open);
    } else {
        openers_.erase(name);
    }
    Refresh();
}

bool MenuBar::Open(const std::string& name) {
    auto it = openers_.find(name);
    if (it == openers_.end()) return false;
    // A copy: what it opens may attach or detach openers.
    const std::function<void()> open = it->second;
    open();
    return true;
}

bool MenuBar::ShouldShow() const {
    GameManager* gm = GameManager::Instance;
    LevelManager* level = gm && gm->Refs ? gm->Refs->LevelManager.Get() : nullptr;
    if (!level) return false;
    if (level->gameState == GameState::Pre) return !level->playersPlacing;
    // After the race: once the panel offers its way on, and not while the player looks at the
    // photo with the panel hidden.
    const EndgameUI* panel = endgame.Get();
    if (!panel || !panel->isActiveAndEnabled()) return false;
    return ActiveSelf(panel->next) || ActiveSelf(panel->retry) || ActiveSelf(panel->level1);
}

void MenuBar::OnEnable() {
    Refresh();
}

void MenuBar::OnAfterFrame() {
    Refresh();
}

void MenuBar::Refresh() {
    if (!row) return;
    const bool show = ShouldShow();
    if (row->activeSelf() != show) row->SetActive(show);
    for (auto& [name, button] : buttons_) {
        if (!button) continue;
        const bool attached = openers_.count(name) != 0;
        if (button->gameObject().activeSelf() != attached) button->gameObject().SetActive(attached);
    }
}

MenuBar* BuildMenuBar(engine::World& world, engine::Transform& parent, EndgameUI* endgame) {
    engine::World::BuildScope scope(world);
    const uikit::Theme& th = uikit::theme();
    engine::RectTransform* holder = uikit::Element(world, "MenuBarHolder", &parent);
    auto* bar = holder->gameObject().AddComponent<MenuBar>();
    engine::RectTransform* row = uikit::Element(world, "MenuBar", &holder->transform());
    bar->row.Reset(&row->gameObject());
    bar->endgame.Reset(endgame);
    engine::Transform* t = &row->transform();

    // Along the top, where the thumb does not draw: the gear and the privacy button in the
    // upper-left corner, UPGRADES and SKINS down the right edge under the coin balance, and
    // the whole window left to the chest, which keeps to the left below the gear.
    const glm::vec2 topLeft{0.0f, 1.0f};
    const glm::vec2 topRight{1.0f, 1.0f};
    auto add = [&](const char* name, engine::Button* button) {
        bar->buttons_[name].Reset(button);
        engine::Ref<MenuBar> self(bar);
        const std::string key = name;
        button->onClick.Add(bar, [self, key] {
            if (MenuBar* b = self.Get()) b->Open(key);
        });
    };
    // In a wide window UPGRADES and SKINS stand on the desk right of the board, larger.
    engine::Button* upgrades =
        uikit::CaptionButtonAt(world, "UpgradesButton", t, {topRight, {-220, -190}, {380, 120}},
                               "UPGRADES", th.gold, th.buttonTextSize, nullptr, th.ink);
    uikit::PlaceWhenWide(upgrades->gameObject(),
                         {{0.75f, 0.0f}, {270.0f, 560.0f}, {480.0f, 150.0f}});
    add(MenuBar::kUpgrades, upgrades);
    engine::Button* skins =
        uikit::CaptionButtonAt(world, "SkinsButton", t, {topRight, {-220, -330}, {380, 120}},
                               "SKINS", th.blue, th.buttonTextSize, nullptr, th.paper);
    uikit::PlaceWhenWide(skins->gameObject(), {{0.75f, 0.0f}, {270.0f, 370.0f}, {480.0f, 150.0f}});
    add(MenuBar::kSkins, skins);
    add(MenuBar::kSettings,
        uikit::IconButton(world, "SettingsButton", t, {topLeft, {90, -90}, {130, 130}},
                          uikit::GearIcon(), th.ink, th.paper));

    // The privacy button opens the consent form again; its controller shows it only where the
    // player must be able to change their answer, each time the bar comes up.
    engine::Button* privacy =
        uikit::IconButton(world, "PrivacyButton", t, {topLeft, {240, -90}, {130, 130}},
                          uikit::ShieldIcon(), th.ink, th.paper);
    auto* consent = row->gameObject().AddComponent<UIConsentController>();
    consent->signInButton.Reset(&privacy->gameObject());
    engine::Ref<UIConsentController> consentRef(consent);
    privacy->onClick.Add(consent, [consentRef] {
        if (UIConsentController* c = consentRef.Get()) c->OnPrivacyButton();
    });

    bar->chestSlot.Reset(uikit::Element(world, "ChestSlot", t));
    row->gameObject().SetActive(false);
    return bar;
}
