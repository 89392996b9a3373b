// The desktop's own advert panel and consent dialog, with the real desktop services, played
// through their buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/DesktopServiceScreens.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/ads/UIConsentController.h"
#include "game/uikit/UIScreen.h"
#include "tests/game/ads_fixture.h"

namespace {

// Runs the real desktop advert and consent services under the game's ad manager and checks what a
// player sees and is paid. SetUp lets AdsFixture install its scripted services, then puts the
// desktop ones in their place, builds their screens and last the manager. From there a consent
// answer lets an advert load, the manager shows it, its panel counts down, and closing it settles
// the coins in `data`. Both services post work to the world and the panel reads the world's clock,
// so tests advance `runner` before they check an effect.
class DesktopScreensTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Work from either service goes through the world instead of running inside the call that
        // produced it, so tests advance frames before they look for its effect.
        auto post = [this](std::function<void()> work) { world.Post(std::move(work)); };
        engine::DesktopAdverts::Options o;
        o.post = post;
        o.setAppPaused = [this](bool p) { world.SetAppPaused(p); };
        o.clock = [this] { return world.clock().unscaledTime; };
        o.failures = engine::DesktopAdFailures{};
        desktopConsent = std::make_shared<engine::DesktopConsent>(
            engine::DesktopConsent::Options{tmp / "consent.json", post});
        // Looked up at each call rather than copied here, because no answer has been given yet
        // during SetUp. Without an answer the first operand is false and adverts count as general;
        // it also keeps the second operand from reading an empty answer.
        o.personalised = [c = desktopConsent.get()] {
            return c->answer() && c->answer()->personalisedAds;
        };
        desktopAdverts = std::make_shared<engine::DesktopAdverts>(o);
        engine::SetAdvertService(desktopAdverts);
        engine::SetConsentService(desktopConsent);
        world.AddSystem(&ui);
        BuildDesktopServiceScreens(world, desktopAdverts, desktopConsent);
        Build(Content<SkinRedeemRewardedUnit>());
    }
    void TearDown() override {
        // `ui` is a member of this derived class and is destroyed before the base's `world`, which
        // was given its address. Taking it out here keeps the world from holding a pointer to a
        // dead system.
        world.RemoveSystem(&ui);
        AdsFixture::TearDown();
    }

    bool Shown(const char* name) const {
        engine::GameObject* o = world.Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    // Presses a button by name, but only after a ray at its centre shows that a player could reach
    // it. A failed ASSERT leaves this helper alone, not the test that called it, so the test's
    // next checks still run.
    void Click(const char* name) {
        engine::GameObject* o = world.Find(name);
        ASSERT_TRUE(o != nullptr && o->activeInHierarchy()) << name << " is not on the screen";
        // What a script clicks: the element's centre must hit the element itself.
        engine::LayoutCanvases(world);
        auto centre = engine::ScreenCenterOfElement(world, name);
        ASSERT_TRUE(centre);
        ASSERT_NE(engine::EventSystem::current(), nullptr);
        engine::GameObject* hit = engine::EventSystem::current()->RaycastTop(*centre);
        // A hit on a direct child, such as a label lying on the button, counts as the button
        // itself; a deeper descendant would be reported as covering it.
        ASSERT_TRUE(hit == o || (hit && hit->transform().parent() == &o->transform()))
            << name << " is covered by " << (hit ? hit->name() : "nothing");
        o->GetComponent<engine::Button>()->Press();
    }
    // The element a press at the screen's corner lands on: the backdrop of a full-screen
    // panel, so nothing of the game under it can be pressed.
    std::string CornerHit() {
        engine::LayoutCanvases(world);
        engine::GameObject* hit = engine::EventSystem::current()->RaycastTop({3.0f, 3.0f});
        return hit ? hit->name() : "";
    }
    engine::Rect RectOf(const char* name) const {
        engine::GameObject* o = world.Find(name);
        return o ? o->GetComponent<engine::RectTransform>()->ScreenBounds() : engine::Rect{};
    }
    std::string TextOf(const char* name) const {
        // Inactive objects are searched too, so a hidden text can be read. A missing one comes
        // back as, for example, "<no AdvertCountdown>", which names the culprit when an equality
        // check fails.
        engine::GameObject* o = world.Find(name, /*includeInactive=*/true);
        return o ? o->GetComponent<engine::Text>()->text : std::string("<no ") + name + ">";
    }

    engine::UiSystem ui;
    std::shared_ptr<engine::DesktopAdverts> desktopAdverts;
    std::shared_ptr<engine::DesktopConsent> desktopConsent;
};

TEST_F(DesktopScreensTest, FirstStartAsksThenTheAdvertPaysAfterItsCountdown) {
    runner.Advance(5);
    ASSERT_TRUE(Shown("ConsentDialog"));
    EXPECT_FALSE(Shown("ConsentCloseButton")) << "the first question needs an answer";
    EXPECT_EQ(CornerHit(), "ConsentDialog");
    EXPECT_TRUE(manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>() == false);
    Click("ConsentGeneralButton");
    runner.Advance(1);
    EXPECT_FALSE(Shown("ConsentDialog"));

    // The network starts and the advert loads, each taking a moment of real time.
    ASSERT_TRUE(
        Until([&] { return manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>(); }, 300));
    // A start of 10 shows that the reward is added to the balance and does not replace it: 10 +
    // 250 gives the 260 checked at the end.
    data->liveSaveData.playerCoins = 10;
    manager->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
    runner.Advance(1);
    ASSERT_TRUE(Shown("AdvertPanel"));
    EXPECT_TRUE(Shown("AdvertSkipButton"));
    EXPECT_FALSE(Shown("AdvertCloseButton"));
    EXPECT_EQ(TextOf("AdvertCountdown"), "REWARD IN 5");
    EXPECT_EQ(CornerHit(), "AdvertPanel");
    EXPECT_EQ(TextOf("AdvertLine").find("Picked for you"), std::string::npos)
        << "general adverts carry no keywords of the player";

    // About 3 of the 5 seconds have passed, leaving 2; the further 2.1 bring the total to 5.1,
    // just past the end of the countdown.
    runner.AdvanceSeconds(3.0);
    EXPECT_EQ(TextOf("AdvertCountdown"), "REWARD IN 2");
    runner.AdvanceSeconds(2.1);
    EXPECT_EQ(TextOf("AdvertCountdown"), "REWARD EARNED!");
    EXPECT_FALSE(Shown("AdvertSkipButton"));
    EXPECT_EQ(data->PlayerCoins(), 10.0f) << "paid only when the app comes back";
    Click("AdvertCloseButton");
    runner.Advance(2);
    EXPECT_FALSE(Shown("AdvertPanel"));
    EXPECT_EQ(CornerHit(), "");
    EXPECT_EQ(data->PlayerCoins(), 260.0f);
}

// On a phone the first-start question stands in the middle over a dimmed window. In a wide
// window it stands in the right column, clear of the middle where the loading scene's hero and
// title stand (the title is about 700 canvas units wide), still whole, readable and answerable.
TEST_F(DesktopScreensTest, InAWideWindowTheFirstQuestionStandsBesideTheMiddle) {
    runner.Advance(5);
    ASSERT_TRUE(Shown("ConsentDialog"));
    struct Window {
        int w, h;
        bool wide;
    };
    for (const Window& win : {Window{1920, 1080, true},
                              {1280, 720, true},
                              {1024, 768, true},
                              {540, 960, false},
                              {360, 640, false}}) {
        // The window is resized while the dialog stays open, so the card has to move to its new
        // place without being shown again.
        engine::Screen::SetSize(win.w, win.h);
        runner.Advance(1);
        engine::LayoutCanvases(world);
        const float w = static_cast<float>(win.w), h = static_cast<float>(win.h);
        const engine::Rect card = RectOf("ConsentCard");
        const std::string at = std::to_string(win.w) + "x" + std::to_string(win.h);
        EXPECT_GE(card.x, 0.0f) << at;
        EXPECT_LE(card.x + card.width, w) << at;
        EXPECT_GE(card.y, 0.0f) << at;
        EXPECT_LE(card.y + card.height, h) << at;
        if (win.wide) {
            // 350 is half the title's 700 units. At 1920x1080 a unit is 0.5625 pixels, so the card
            // must start at 960 + 196.9 = 1156.9 or further right; at 1024x768 the limit is 512 +
            // 140 = 652.
            const float unit = h / 1920.0f;  // pixels per canvas unit in a wide window
            EXPECT_GE(card.x, w * 0.5f + 350.0f * unit) << at << ": the card covers the title";
            // The body's 42 units stay at least 14 pixels.
            EXPECT_GE(42.0f * RectOf("ConsentBody").height / 380.0f, 14.0f) << at;
        } else {
            EXPECT_NEAR(card.x + card.width * 0.5f, w * 0.5f, 1.0f) << at;
        }
        EXPECT_EQ(CornerHit(), "ConsentDialog") << at << ": the game under it stays unpressable";
    }
    Click("ConsentPersonalisedButton");
    runner.Advance(1);
    EXPECT_FALSE(Shown("ConsentDialog"));
    EXPECT_TRUE(desktopConsent->answer()->personalisedAds);
}

TEST_F(DesktopScreensTest, SkippingEarlyPaysNothingAndThePrivacyButtonReopensTheQuestion) {
    runner.Advance(5);
    Click("ConsentPersonalisedButton");
    ASSERT_TRUE(
        Until([&] { return manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>(); }, 300));
    manager->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
    runner.Advance(1);
    EXPECT_NE(TextOf("AdvertLine").find("Picked for you"), std::string::npos);
    runner.AdvanceSeconds(2.0);
    // SKIP sits in the upper right corner, where a player looks to leave an advert, whatever the
    // window's shape, and clear of the advert's texts.
    for (const auto& [w, h] : {std::pair{540, 960}, {1920, 1080}, {1280, 1024}, {960, 960}}) {
        engine::Screen::SetSize(w, h);
        engine::LayoutCanvases(world);
        const engine::Rect skip = RectOf("AdvertSkipButton");
        // The button's right and top edges must lie within 12% of the shorter side from the
        // corner: 64.8 pixels at 540x960, 129.6 at 1920x1080. Screen y grows upwards, so y +
        // height is the top edge.
        const float margin = 0.12f * static_cast<float>(std::min(w, h));
        EXPECT_GE(skip.x + skip.width, w - margin) << w << "x" << h << ": SKIP at x " << skip.x;
        EXPECT_LE(skip.x + skip.width, static_cast<float>(w)) << w << "x" << h;
        EXPECT_GE(skip.y + skip.height, h - margin) << w << "x" << h << ": SKIP at y " << skip.y;
        EXPECT_LE(skip.y + skip.height, static_cast<float>(h)) << w << "x" << h;
        for (const char* text : {"AdvertSponsor", "AdvertTitle"}) {
            const engine::Rect t = RectOf(text);
            EXPECT_FALSE(skip.Overlaps(t)) << w << "x" << h << ": SKIP covers " << text;
        }
    }
    engine::Screen::SetSize(540, 960);
    Click("AdvertSkipButton");
    // Longer than the 3 seconds the countdown had left, so a countdown still running behind the
    // closed panel would have paid by now.
    runner.AdvanceSeconds(6.0);
    EXPECT_FALSE(Shown("AdvertPanel"));
    EXPECT_EQ(data->PlayerCoins(), 0.0f);
    // The next advert is loading already.
    ASSERT_TRUE(
        Until([&] { return manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>(); }, 300));

    engine::GameObject* holder = world.CreateObject("PrivacyHolder");
    engine::GameObject* button = world.CreateObject("PrivacyButton", &holder->transform());
    // Button and holder are switched off before the controller is added, so its reference can be
    // set before it becomes active. Switching the holder on is then what has to make the button
    // visible.
    button->SetActive(false);
    holder->SetActive(false);
    auto* controller = holder->AddComponent<UIConsentController>();
    controller->signInButton.Reset(button);
    holder->SetActive(true);
    EXPECT_TRUE(button->activeSelf());
    controller->OnPrivacyButton();
    runner.Advance(1);
    ASSERT_TRUE(Shown("ConsentDialog"));
    EXPECT_EQ(TextOf("ConsentCurrent"), "You chose personalised adverts.");
    Click("ConsentCloseButton");
    runner.Advance(1);
    EXPECT_FALSE(Shown("ConsentDialog"));
    EXPECT_TRUE(desktopConsent->answer()->personalisedAds);
}

TEST_F(DesktopScreensTest, BackKeyClosesThePrivacyOptionsButNotTheFirstQuestion) {
    engine::InputFeed::Reset();
    engine::InputSystem input;
    world.AddSystem(&input);
    auto back = [&] {
        // Press and release each get a frame of their own, so a second call counts as a new press
        // and not as a key still held.
        engine::InputFeed::KeyDown(engine::Key::Escape);
        runner.Advance(1);
        engine::InputFeed::KeyUp(engine::Key::Escape);
        runner.Advance(1);
    };
    // A screen of the game under the dialog.
    engine::GameObject* below = world.CreateObject("Below");
    auto* screen = below->AddComponent<UIScreen>();
    runner.Advance(5);
    ASSERT_TRUE(Shown("ConsentDialog"));
    ASSERT_EQ(UIScreen::Topmost(), world.Find("ConsentDialog")->GetComponent<UIScreen>());
    back();
    EXPECT_TRUE(Shown("ConsentDialog")) << "the first question needs an answer";
    EXPECT_TRUE(screen->IsOpen()) << "the key does not pass the dialog";
    Click("ConsentGeneralButton");
    runner.Advance(1);

    desktopConsent->ShowPrivacyOptionsForm({});
    runner.Advance(1);
    ASSERT_TRUE(Shown("ConsentDialog"));
    back();
    EXPECT_FALSE(Shown("ConsentDialog"));
    EXPECT_TRUE(screen->IsOpen()) << "one press closes one screen";
    EXPECT_FALSE(desktopConsent->answer()->personalisedAds) << "closed without a change";

    // The advert panel: the key closes it like its own buttons do. Before the countdown ends
    // that is a skip (nothing earned, the next advert loads); after it, the reward is paid when
    // the app comes back. Either way the screen under it stays open.
    data->liveSaveData.playerCoins = 10;
    // One pass on each side of the 5 second countdown: after 2.0 the balance stays at 10, after
    // 5.5 it goes from 10 to 260.
    for (const double watched : {2.0, 5.5}) {
        SCOPED_TRACE(watched);
        const float before = data->PlayerCoins();
        ASSERT_TRUE(Until(
            [&] { return manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>(); }, 300));
        manager->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
        runner.Advance(1);
        ASSERT_TRUE(Shown("AdvertPanel"));
        ASSERT_EQ(UIScreen::Topmost(), world.Find("AdvertPanel")->GetComponent<UIScreen>());
        runner.AdvanceSeconds(watched);
        back();
        runner.Advance(1);
        EXPECT_FALSE(Shown("AdvertPanel"));
        EXPECT_TRUE(screen->IsOpen()) << "one press closes one screen";
        EXPECT_EQ(data->PlayerCoins(), watched < 5.0 ? before : before + 250.0f);
        // The next advert has not finished loading this soon after the close, which is why each
        // pass begins by waiting for one.
        EXPECT_FALSE(manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>())
            << "the closed advert is not shown twice";
    }
    // `input` is a local and ends with this function, before the world that was given its address.
    world.RemoveSystem(&input);
    engine::InputFeed::Reset();
}

}  // namespace
