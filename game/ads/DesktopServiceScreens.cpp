#include "game/ads/DesktopServiceScreens.h"

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/DesktopAdvertPanel.h"
#include "game/ads/DesktopConsentDialog.h"
#include "game/uikit/UIScreen.h"
#include "game/uikit/UiKit.h"

namespace {

// The consent dialog as a screen on the stack while it shows. The back key closes the privacy
// options without a change; the first-start question must be answered, so there it does
// nothing (and keeps the key from the screens below).
class ConsentDialogScreen : public UIScreen {
  public:
    std::shared_ptr<engine::DesktopConsent> consent;
    void OnFrame() override {
        closesOnBack =
            consent && consent->dialog() == engine::DesktopConsent::Dialog::PrivacyOptions;
        UIScreen::OnFrame();
    }
    void CloseThis() override {
        if (consent) consent->Dismiss();
    }
};

// The advert panel as a screen on the stack while it shows, so the back key closes it as it
// closes every other screen (and no screen under it). Closing it is the player closing the
// advert: before the countdown ends that is a skip and earns nothing.
class AdvertPanelScreen : public UIScreen {
  public:
    engine::Ref<DesktopAdvertPanel> view;
    void CloseThis() override {
        if (view) view->CloseAdvert();
    }
};

// The consent dialog's shade. On a phone it dims the whole window behind the card; in a wide
// window it is a dark column on the right, beside the middle where the loading scene's hero and
// title stand, so they read while the first-start question waits for an answer. The card is a
// child of the shade and is kept whole inside it.
class ConsentShadePlacement : public engine::Component {
  public:
    // Canvas units right of the middle the column keeps clear of (the title's half width and
    // a margin).
    static constexpr float kClearOfMiddle = 390.0f;

    void OnEnable() override { Place(); }
    void OnAfterFrame() override { Place(); }

  private:
    void Place() {
        auto* rt = gameObject().GetComponent<engine::RectTransform>();
        if (!rt) return;
        const bool wide = uikit::IsWide(*rt);
        if (placed_ && wide == wide_) return;
        if (wide)
            rt->Set({0.5f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {kClearOfMiddle * 0.5f, 0.0f},
                    {-kClearOfMiddle, 0.0f});
        else
            rt->Set({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
        wide_ = wide;
        placed_ = true;
    }
    bool wide_ = false;
    bool placed_ = false;
};

using engine::GameObject;
using glm::vec2;
using glm::vec4;
using uikit::Area;
using uikit::Spot;

// A piece pinned to the middle of its parent.
Spot Mid(vec2 position, vec2 size) {
    return Spot{{0.5f, 0.5f}, position, size};
}

GameObject* Whole(engine::World& world, const std::string& name, GameObject* parent) {
    return &uikit::Element(world, name, &parent->transform(), Area{})->gameObject();
}

engine::Text* Label(engine::World& world, const std::string& name, GameObject* parent,
                    vec2 position, vec2 size, float fontSize, vec4 color, std::string text) {
    return uikit::LabelAt(world, name, &parent->transform(), Mid(position, size), text, fontSize,
                          color);
}

engine::Button* PlainButton(engine::World& world, const std::string& name, GameObject* parent,
                            vec2 position, vec2 size, vec4 color, vec4 textColor,
                            const std::string& caption) {
    return uikit::CaptionButtonAt(world, name, &parent->transform(), Mid(position, size), caption,
                                  color, 44.0f, nullptr, textColor);
}

void BuildAdvertPanel(engine::World& world, GameObject* canvas,
                      std::shared_ptr<engine::DesktopAdverts> adverts) {
    const uikit::Theme& th = uikit::theme();
    GameObject* holder = Whole(world, "DesktopAdvertPanel", canvas);
    GameObject* panel =
        &uikit::Panel(world, "AdvertPanel", &holder->transform(), Area{}, th.ink)->gameObject();
    Label(world, "AdvertSponsor", panel, {0, 760}, {1000, 60}, 36.0f, th.muted, "ADVERT");
    Label(world, "AdvertTitle", panel, {0, 420}, {1000, 240}, 150.0f, th.gold, "INKSTRIDE");
    // A walker drawn in three strokes of ink.
    engine::Image* art = uikit::PanelAt(world, "AdvertArt", &panel->transform(),
                                        Mid({0, 80}, {520, 70}), th.paper, false);
    for (int i = 0; i < 2; ++i) {
        uikit::PanelAt(world, "AdvertLeg" + std::to_string(i), &art->transform(),
                       Mid({-150.0f + 300.0f * i, -130}, {60, 210}), th.gold, false);
    }
    auto* placement = Label(world, "AdvertLine", panel, {0, -240}, {940, 200}, 48.0f, th.paper, "");
    auto* countdown =
        Label(world, "AdvertCountdown", panel, {0, -480}, {900, 120}, 84.0f, th.gold, "");
    // SKIP in the upper right corner of the window, where a player looks to leave an advert.
    auto* skip = uikit::CaptionButtonAt(world, "AdvertSkipButton", &panel->transform(),
                                        Spot{{1.0f, 1.0f}, {-190.0f, -100.0f}, {300.0f, 110.0f}},
                                        "SKIP", th.muted, 44.0f, nullptr, th.ink);
    auto* close = PlainButton(world, "AdvertCloseButton", panel, {0, -720}, {560, 150}, th.gold,
                              th.ink, "CLOSE");
    close->gameObject().SetActive(false);
    panel->SetActive(false);

    auto* view = holder->AddComponent<DesktopAdvertPanel>();
    panel->AddComponent<AdvertPanelScreen>()->view.Reset(view);
    view->network = std::move(adverts);
    view->panel.Reset(panel);
    view->countdown_txt.Reset(countdown);
    view->placement_txt.Reset(placement);
    view->skipButton.Reset(skip);
    view->closeButton.Reset(close);
}

void BuildConsentDialog(engine::World& world, GameObject* canvas,
                        std::shared_ptr<engine::DesktopConsent> consent) {
    const uikit::Theme& th = uikit::theme();
    GameObject* holder = Whole(world, "DesktopConsentDialog", canvas);
    // The dialog itself is a clear backdrop over the whole window, so nothing under it can be
    // pressed; the shade in it is what darkens.
    GameObject* dialog = &uikit::Panel(world, "ConsentDialog", &holder->transform(), Area{},
                                       vec4(0.0f, 0.0f, 0.0f, 0.0f))
                              ->gameObject();
    engine::Image* shade = uikit::Panel(world, "ConsentShade", &dialog->transform(), Area{},
                                        vec4(0.0f, 0.0f, 0.0f, 0.72f));
    shade->raycastTarget = false;
    shade->gameObject().AddComponent<ConsentShadePlacement>();
    GameObject* card = &uikit::PanelAt(world, "ConsentCard", &shade->transform(),
                                       Mid({0, 0}, {960, 1180}), th.paper)
                            ->gameObject();
    uikit::KeepInside(*card, {960, 1180});
    Label(world, "ConsentTitle", card, {0, 470}, {860, 120}, 64.0f, th.ink, "ADVERTS IN INKSTRIDE");
    Label(world, "ConsentBody", card, {0, 200}, {840, 380}, 42.0f, th.ink,
          "You can watch a short advert for extra coins or to skip a level. "
          "May we pick those adverts for you from what you like?");
    auto* current = Label(world, "ConsentCurrent", card, {0, -30}, {840, 70}, 36.0f, th.hint, "");
    auto* yes = PlainButton(world, "ConsentPersonalisedButton", card, {0, -170}, {760, 140},
                            th.gold, th.ink, "YES, PERSONALISE");
    auto* no = PlainButton(world, "ConsentGeneralButton", card, {0, -340}, {760, 140}, th.ink,
                           th.paper, "NO, KEEP THEM GENERAL");
    auto* close = PlainButton(world, "ConsentCloseButton", card, {0, -500}, {400, 110}, th.muted,
                              th.ink, "CLOSE");
    close->gameObject().SetActive(false);
    dialog->SetActive(false);

    dialog->AddComponent<ConsentDialogScreen>()->consent = consent;
    auto* view = holder->AddComponent<DesktopConsentDialog>();
    view->consent = std::move(consent);
    view->dialog.Reset(dialog);
    view->current_txt.Reset(current);
    view->personalisedButton.Reset(yes);
    view->generalButton.Reset(no);
    view->closeButton.Reset(close);
}

}  // namespace

engine::GameObject* BuildDesktopServiceScreens(engine::World& world,
                                               std::shared_ptr<engine::DesktopAdverts> adverts,
                                               std::shared_ptr<engine::DesktopConsent> consent) {
    engine::World::BuildScope scope(world);
    GameObject* root = world.CreateObject("DesktopServiceScreens");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = uikit::kServiceSortOrder;  // over every screen of the game
    root->AddComponent<engine::CanvasScaler>()->screenMatchMode =
        engine::CanvasScaler::ScreenMatchMode::Expand;
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::EventSystem>();
    if (adverts) BuildAdvertPanel(world, root, std::move(adverts));
    // The dialog comes after the panel, so it is drawn on top of it.
    if (consent) BuildConsentDialog(world, root, std::move(consent));
    world.DontDestroyOnLoad(root);
    return root;
}
