/*
 * Builds the settings screen and the review panel under one canvas and joins their buttons to the
 * components that act on them. Each screen's component sits on its root object, and the texts and
 * controls that change later are handed to the settings component as references. The click and
 * switch handlers keep a reference to their target and ask it again on every call, so an empty one
 * makes the call do nothing. Both screens are left inactive, and the review panel has to exist
 * before the settings button that opens it is wired.
 */
#include "game/menus/MenuScreens.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/menus/OthergamesUI.h"
#include "game/menus/ReviewUI.h"
#include "game/menus/SettingsUI.h"
#include "game/uikit/UiKit.h"

namespace {

using uikit::Area;
using uikit::Spot;

// Builds the review panel and returns its component, which the settings screen needs for its own
// button. Both answers end by closing the panel: RATE NOW through GoToURL, LATER through CloseThis
// directly.
ReviewUI* BuildReviewScreen(engine::World& world, engine::Transform& canvas,
                            const MenuLinks& links) {
    const uikit::Theme& th = uikit::theme();
    uikit::ScreenParts parts =
        uikit::MakeScreen(world, "ReviewScreen", canvas, "RATE INKSTRIDE", {900, 760});
    auto* review = parts.root->AddComponent<ReviewUI>();
    review->feedbackURL = links.reviewURL;
    uikit::BindClose(parts, review);
    uikit::Label(world, "ReviewScreenText", parts.body, {{0.0f, 0.45f}, {1.0f, 1.0f}},
                 "Do your walkers walk well? Tell us in a review: every one helps us build "
                 "better courses.",
                 th.bodyTextSize, th.ink);
    engine::Ref<ReviewUI> self(review);
    // The two answers share the bottom centre as anchor. Their positions are 400 apart and each is
    // 370 wide, which leaves a gap of 30 between them.
    uikit::CaptionButtonAt(world, "ReviewGoButton", parts.body,
                           {{0.5f, 0.0f}, {-200, 90}, {370, 130}}, "RATE NOW", th.gold,
                           th.buttonTextSize, nullptr, th.ink)
        ->onClick.Add(review, [self] {
            if (ReviewUI* r = self.Get()) r->GoToURL();
        });
    uikit::CaptionButtonAt(world, "ReviewLaterPanelButton", parts.body,
                           {{0.5f, 0.0f}, {200, 90}, {370, 130}}, "LATER", th.grey,
                           th.buttonTextSize, nullptr, th.ink)
        ->onClick.Add(review, [self] {
            if (ReviewUI* r = self.Get()) r->CloseThis();
        });
    // Switched off only once its children and handlers are in place; OpenThis shows it later.
    parts.root->SetActive(false);
    return review;
}

}  // namespace

MenuScreens BuildMenuScreens(engine::World& world, engine::Transform& canvas,
                             const MenuLinks& links) {
    // Held until this function returns, so the review panel built further down falls inside the
    // same scope.
    engine::World::BuildScope scope(world);
    const uikit::Theme& th = uikit::theme();
    MenuScreens screens;

    uikit::ScreenParts parts =
        uikit::MakeScreen(world, "SettingsScreen", canvas, "SETTINGS", {900, 1180});
    auto* settings = parts.root->AddComponent<SettingsUI>();
    screens.settings = settings;
    uikit::BindClose(parts, settings);
    engine::Ref<SettingsUI> self(settings);

    // The switches: room for three rows; each further switch is one ToggleRow in this list.
    engine::GridLayoutGroup* list = uikit::List(
        world, "SettingsToggles", parts.body, {{0.0f, 0.62f}, {1.0f, 1.0f}}, 110.0f, 820.0f, 20.0f);
    settings->toggleList.Reset(&list->transform());
    // One row per switch; flipping it calls the panel's handler, which stores it at once.
    auto addSwitch = [&](const char* name, const char* caption, engine::Ref<engine::Toggle>& field,
                         void (SettingsUI::*handler)(engine::Toggle*)) {
        // The row's toggle is needed twice: the settings component keeps it to show the stored
        // value, and the handler below reads its state.
        engine::Toggle* toggle = uikit::ToggleRow(world, name, list->transform(), caption);
        field.Reset(toggle);
        engine::Ref<engine::Toggle> ref(toggle);
        // The new value passed in is ignored, because the handler reads isOn from the toggle
        // itself. The captures are copies: this handler runs long after the builder's locals are
        // gone, so it must not capture them by reference.
        toggle->onValueChanged.Add(settings, [self, ref, handler](bool) {
            if (SettingsUI* s = self.Get()) (s->*handler)(ref.Get());
        });
    };
    // Field and handler must belong to the same preference. The field decides which switch
    // RefreshUI sets, the handler which value a flip stores; a mixed pair would show one setting
    // and save another.
    addSwitch("VibrationToggle", "VIBRATION", settings->vibrationToggle,
              &SettingsUI::ToggleVibration);
    addSwitch("SoundToggle", "SOUND", settings->soundToggle, &SettingsUI::ToggleSound);
    addSwitch("MusicToggle", "MUSIC", settings->musicToggle, &SettingsUI::ToggleMusic);

    // The cloud: who is signed in, and the button that signs in.
    settings->signedInAsText.Reset(uikit::Label(world, "SignedInAsText", parts.body,
                                                {{0.0f, 0.47f}, {1.0f, 0.58f}}, "NOT SIGNED IN",
                                                th.bodyTextSize, th.ink));
    // Filled in by the button builder below. The caption is kept apart from the button because
    // RefreshUI rewrites it whenever the settings open.
    engine::Text* signInCaption = nullptr;
    engine::Button* signIn =
        uikit::CaptionButtonAt(world, "SignInButton", parts.body, {{0.5f, 0.38f}, {}, {520, 130}},
                               "Sign In", th.green, th.buttonTextSize, &signInCaption, th.ink);
    signIn->onClick.Add(settings, [self] {
        if (SettingsUI* s = self.Get()) s->ManualSignIn();
    });
    settings->signInButton.Reset(signIn);
    // Shown in capitals like every other button of the game; the caption keeps its own case.
    signInCaption->upperCase = true;
    settings->signInButtonText.Reset(signInCaption);

    // The links: the review panel and the team's other games.
    screens.review = BuildReviewScreen(world, canvas, links);
    // Taken after the panel is built, so that the click handler has a component to open.
    engine::Ref<ReviewUI> review(screens.review);
    uikit::CaptionButtonAt(world, "RateButton", parts.body, {{0.5f, 0.17f}, {-210, 0}, {400, 120}},
                           "RATE INKSTRIDE", th.gold, th.smallTextSize, nullptr, th.ink)
        ->onClick.Add(settings, [review] {
            if (ReviewUI* r = review.Get()) r->OpenThis();
        });
    engine::Button* others = uikit::CaptionButtonAt(world, "OtherGamesButton", parts.body,
                                                    {{0.5f, 0.17f}, {210, 0}, {400, 120}},
                                                    "MORE GAMES", th.blue, th.smallTextSize);
    // This component sits on the button's own object rather than on a screen root, since it only
    // opens an address and has no panel to show or close.
    auto* othergames = others->gameObject().AddComponent<OthergamesUI>();
    othergames->feedbackURL = links.otherGamesURL;
    engine::Ref<OthergamesUI> othersRef(othergames);
    others->onClick.Add(othergames, [othersRef] {
        if (OthergamesUI* o = othersRef.Get()) o->OpenURL();
    });

    // Built empty: RefreshUI writes the version when the settings open.
    settings->versionText.Reset(uikit::LabelAt(world, "VersionText", parts.body,
                                               {{0.5f, 0.0f}, {0, 30}, {600, 60}}, "",
                                               th.smallTextSize, th.hint));
    parts.root->SetActive(false);
    return screens;
}
