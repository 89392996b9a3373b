// The case screen, the chest that leads to it, and the authored cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/cases/CaseItemCard.h"
#include "game/cases/ChestController.h"
#include "game/cases/ClaimPanel.h"
#include "game/cases/UICaseInfoPanel.h"
#include "game/data/ItemTable.h"
#include "game/shop/SkinIcons.h"
#include "game/uikit/UiKit.h"
#include "tests/game/cases_fixture.h"

namespace {

using Orvanth::CaseOpeningToolkit::Demo::CoinCaseItem;

// Each test starts with the screen built but not yet opened.
class CaseScreenTest : public CaseScreenFixture {
  protected:
    void SetUp() override {
        CaseScreenFixture::SetUp();
        BuildScreen();
    }
    // Reads the object's own flag and not its parents', so a panel can count as active while the
    // screen around it is closed.
    bool Active(const engine::Ref<engine::GameObject>& o) const { return o->activeSelf(); }
};

// CloseThis() depends on what is showing: from the cards it closes the screen, from a case's panel
// it only returns to the cards. Leaving a case's panel altogether therefore takes two calls.
TEST_F(CaseScreenTest, CloseGoesBackToTheCardsThenOutOfTheScreen) {
    auto* screen = objects.screen;
    screen->OpenThis();
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_TRUE(Active(screen->caseSelectionPanel));
    screen->CloseThis();
    EXPECT_FALSE(screen->gameObject().activeSelf());

    screen->OpenThis();
    // Puts the screen in the state a card press leads to, without depending on coins or adverts.
    screen->caseSelectionPanel->SetActive(false);
    screen->coinOpenPanel->SetActive(true);
    screen->CloseThis();
    EXPECT_TRUE(screen->gameObject().activeSelf());
    EXPECT_TRUE(Active(screen->caseSelectionPanel));
    EXPECT_FALSE(Active(screen->coinOpenPanel));
    EXPECT_FALSE(Active(screen->blueCaseOpenPanel));
    screen->CloseThis();
    EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(CaseScreenTest, BackKeyClosesTheInformationPanelBeforeTheScreen) {
    auto* screen = objects.screen;
    auto* info = world.FindObjectOfType<UICaseInfoPanel>(true);
    ASSERT_NE(info, nullptr);
    // The input feed is shared by the whole process, so it is emptied before and after the test to
    // keep key states from leaking between tests.
    engine::InputFeed::Reset();
    engine::InputSystem input;
    world.AddSystem(&input);
    // One full key press. Down and up each get their own frame, so the next call counts as a new
    // press and not as the key still being held.
    auto back = [this] {
        engine::InputFeed::KeyDown(engine::Key::Escape);
        runner.Advance(1);
        engine::InputFeed::KeyUp(engine::Key::Escape);
        runner.Advance(1);
    };
    screen->OpenThis();
    runner.Advance(1);
    // The information panel opens on top of the screen, so there are two layers and the presses
    // below have to take them off one by one.
    info->OpenThis();
    runner.Advance(1);
    back();
    EXPECT_FALSE(info->gameObject().activeSelf());
    EXPECT_TRUE(screen->gameObject().activeSelf()) << "one press closes the topmost layer only";
    back();
    EXPECT_FALSE(screen->gameObject().activeSelf());
    // `input` lives on this function's stack, so the world must let go of it before the test
    // returns.
    world.RemoveSystem(&input);
    engine::InputFeed::Reset();
}

TEST_F(CaseScreenTest, BalanceLabelFollowsTheBalanceWhileOpen) {
    auto* screen = objects.screen;
    // Written straight into the record, so the label can only show 1250 if OpenThis() reads it.
    data->liveSaveData.playerCoins = 1250.0f;
    screen->OpenThis();
    EXPECT_EQ(screen->balanceText->text, "1250");
    // No frame is run before the check: the label has to change within the call that sets the
    // balance. Whole amounts show no decimals, while 10.5 keeps its one.
    data->SetPlayerCoins(10.5f);
    EXPECT_EQ(screen->balanceText->text, "10.5");
    screen->CloseThis();
    data->SetPlayerCoins(99.0f);
    EXPECT_EQ(screen->balanceText->text, "10.5") << "not followed while closed";
    // Skips SetPlayerCoins() on purpose, so that the 77 below comes from reading the record and
    // not from a change that was noticed late.
    data->liveSaveData.playerCoins = 77.0f;
    screen->OpenThis();
    EXPECT_EQ(screen->balanceText->text, "77") << "rewritten from the record on opening";
}

TEST_F(CaseScreenTest, CardLeadsToItsCasePanel) {
    objects.screen->OpenThis();
    runner.Advance(1);
    // Looked up while the screen is open; the same button is then used after the screen has been
    // closed and opened again.
    engine::GameObject* cardButton = world.Find("SkinCaseCardButton");
    ASSERT_NE(cardButton, nullptr);
    // Enough for the authored price of 120. It has to be set before the reopening below, or the
    // card would still be judged on the old balance.
    data->SetPlayerCoins(500.0f);
    objects.screen->CloseThis();
    objects.screen->OpenThis();  // the card evaluates when it shows
    cardButton->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(Active(objects.screen->blueCaseOpenPanel));
    EXPECT_FALSE(Active(objects.screen->caseSelectionPanel));
}

// A level builds its case screen closed: the skins' pictures (each an off-screen drawing in a
// window) are painted when the screen first shows, once, and the skin card's tiles show them.
class CasePicturesTest : public CaseScreenFixture {
  protected:
    // Starts from CaseScreenFixture and not CaseScreenTest, because the painter has to be in place
    // before BuildScreen() runs.
    void SetUp() override {
        CaseScreenFixture::SetUp();
        Cases();  // the content is read before the window's painter exists, as in the game
        // The painter hands out a new blank texture per call and keeps it, so the length of
        // `pictures` counts the calls and the pointers tell which textures came from here.
        SetSkinIconPainter([this](const ItemBase&) {
            pictures.push_back(
                std::make_shared<engine::Texture2D>(4, 4, engine::Texture2D::Format::Rgba8));
            return pictures.back();
        });
        BuildScreen();
    }
    void TearDown() override {
        // The painter is global and its function holds `this`, so it is removed before the fixture
        // goes away.
        SetSkinIconPainter(nullptr);
        CaseScreenFixture::TearDown();
    }
    std::vector<std::shared_ptr<engine::Texture2D>> pictures;
};

TEST_F(CasePicturesTest, SkinPicturesArePaintedWhenTheScreenFirstShows) {
    EXPECT_TRUE(pictures.empty()) << "painted while the level built its closed screen";
    objects.screen->OpenThis();
    runner.Advance(1);
    ASSERT_FALSE(pictures.empty());
    // Remembered so that the second opening can be shown to add no further painter calls.
    const size_t painted = pictures.size();
    int tiles = 0;
    // Tiles are numbered from 1 without gaps, so the first missing name ends the loop. The count
    // is checked afterwards because a card with no tiles would otherwise pass without a single
    // comparison.
    for (int tile = 1;; ++tile) {
        engine::GameObject* icon =
            world.Find("SkinCaseCardPreview" + std::to_string(tile) + "Icon");
        if (!icon) break;
        ++tiles;
        const auto& sprite = icon->GetComponent<engine::Image>()->sprite;
        // Compares the texture's identity, not its pixels: the tile must hold one of the very
        // objects the painter returned.
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), sprite), pictures.end())
            << "tile " << tile << " shows no painted picture";
    }
    EXPECT_GT(tiles, 0);
    objects.screen->CloseThis();
    objects.screen->OpenThis();
    EXPECT_EQ(pictures.size(), painted) << "painted again when shown again";
}

// The skin case's card shows what the case gives before a player can afford it: one skin of
// each tier it draws from, framed in the tier's colour, between the card's texts and its buttons.
TEST_F(CaseScreenTest, TheSkinCardPreviewsOneSkinOfEachTier) {
    // With no coins the case is out of reach, which shows that the preview doesn't depend on the
    // balance.
    data->SetPlayerCoins(0.0f);
    objects.screen->OpenThis();
    runner.Advance(1);
    // Lays the canvases out now, so that the bounds read below belong to the current state of the
    // screen.
    engine::LayoutCanvases(world);
    const CasesContent& content = Cases();
    const auto& groups = content.skinCase.config->probabilityGroups;
    // Tiers and groups are parallel lists joined by index, so a difference in length would pair
    // groups with the wrong tier or read past the end.
    ASSERT_EQ(content.skinCase.groupTiers.size(), groups.size());
    auto bounds = [&](const std::string& name) {
        engine::GameObject* o = world.Find(name);
        return o ? o->GetComponent<engine::RectTransform>()->ScreenBounds() : engine::Rect{};
    };
    const engine::Rect card = bounds("SkinCaseCard");
    int tile = 0;
    std::set<CaseCardTier> tiers;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // A group without weight can't be drawn and gets no tile. The tile number counts only the
        // groups that are kept: weights 60, 0, 28 would give tile 1 to group 0 and tile 2 to group
        // 2.
        if (groups[g].probability <= 0) continue;
        const std::string name = "SkinCaseCardPreview" + std::to_string(++tile);
        SCOPED_TRACE(name);
        engine::GameObject* frame = world.Find(name);
        ASSERT_TRUE(frame && frame->activeInHierarchy());
        EXPECT_EQ(frame->GetComponent<engine::Image>()->color,
                  TierColor(content.skinCase.groupTiers[g]));
        tiers.insert(content.skinCase.groupTiers[g]);
        const auto* icon = world.Find(name + "Icon")->GetComponent<engine::Image>();
        // A tier is represented by the first skin of its group, so the order of the items in the
        // content decides which picture is shown.
        const auto& shown = groups[g].items.front()->itemIcon;
        EXPECT_EQ(icon->sprite, shown.texture);
        EXPECT_EQ(icon->color, shown.color);
        const engine::Rect r = bounds(name);
        // Checked as well as the position, since a tile of no size could lie inside the card and
        // cover nothing while being invisible.
        EXPECT_GT(r.width, 0.0f);
        EXPECT_TRUE(r.x >= card.x && r.x + r.width <= card.x + card.width && r.y >= card.y &&
                    r.y + r.height <= card.y + card.height);
        for (const char* other : {"SkinCaseCardTitle", "SkinCaseCardHint", "SkinCaseCardButton",
                                  "SkinCaseCardWatchAdButton"})
            EXPECT_FALSE(r.Overlaps(bounds(other))) << "covers " << other;
    }
    // No tile may follow the last weighted group.
    EXPECT_EQ(world.Find("SkinCaseCardPreview" + std::to_string(tile + 1)), nullptr);
    EXPECT_EQ(tiers.size(), 4u) << "the shipped case has four tiers";
}

// The chest is also offered on the end-of-race panel, where the world's clock stands still:
// both cases still run their strips, pay, and show what was won, and the coin case's countdown
// ticks.
TEST_F(CaseScreenTest, CasesOpenWhileTheWorldIsFrozen) {
    // The runner still plays frames, but scaled time stands still, so anything below that waited
    // on scaled time would never finish.
    engine::Time::SetTimeScale(0.0f);
    data->liveSaveData.playerCoins = 100.0f;
    // Single-prize cases make the sums certain: 100 coins plus the pile of 50 is 150, and the skin
    // case's price of 100 then leaves 50.
    coinCase->caseConfig = OnePile(50);
    skinCase->caseConfig = OneSkin(1002, 40, 100);

    OpenCoinPanel();
    // Stamps the advert opening as used just now, so that after the free opening the button is
    // left with a countdown to show.
    data->liveSaveData.lastTimeDailyCoinCaseOpenWithAdClaimed = clock->NowTicks();  // no advert
    coinCase->actionButton->Press();
    runner.AdvanceSeconds(Cases().strip.animationDuration + 2.2);  // strip, pause, count-up
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 150.0f);
    // Only remembered, not compared with a fixed text: the test needs it to differ from "Open" now
    // and to have changed two seconds later.
    const std::string left = coinCase->actionButtonText->text;
    EXPECT_NE(left, "Open");
    // The time left comes from the local clock, while the label is redrawn by frames, so both have
    // to move.
    clock->AdvanceSeconds(2.0);
    runner.AdvanceSeconds(2.0);
    EXPECT_NE(coinCase->actionButtonText->text, left) << "the countdown ticks";

    objects.screen->coinOpenPanel->SetActive(false);
    OpenSkinPanel();
    skinCase->actionButton->Press();
    // The strip's whole run plus 0.6 seconds, by which time the claim panel must be up and at its
    // full size.
    runner.AdvanceSeconds(Cases().strip.animationDuration + 0.6);
    auto* claim = skinCase->claimPanel.Get();
    ASSERT_TRUE(claim->gameObject().activeSelf());
    EXPECT_EQ(claim->transform().localScale(), glm::vec3(1.0f)) << "grown in";
    claim->claimButton->Press();
    EXPECT_TRUE(data->liveSaveData.boughtItems->Contains(1002));
    // Claiming keeps the skin and pays nothing: 150 - 100 = 50. Selling it for 40 would have left
    // 90.
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 50.0f);
    engine::Time::SetTimeScale(1.0f);
}

// In a wide window the two case cards stand side by side on a wide panel, and every piece of the
// cards, the open cases' panels, the claim panel and WHAT'S INSIDE keeps the shape it has on a
// phone: only places change. Back on a phone, everything is where it was.
TEST_F(CaseScreenTest, InAWideWindowTheCardsStandSideBySideAndNothingIsSquashed) {
    using engine::Rect;
    using engine::Screen;
    // The window size is global, so the one found here is put back at the end for the tests that
    // follow.
    const glm::ivec2 tall(Screen::width(), Screen::height());
    auto* screen = objects.screen;
    auto bounds = [&](const std::string& name) {
        // The second argument lets the lookup find hidden objects too, which is needed because
        // much of what is measured is hidden at the time.
        engine::GameObject* o = world.Find(name, true);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<engine::RectTransform>()->ScreenBounds() : Rect{};
    };
    // Half a pixel of slack on each side absorbs rounding in the layout.
    auto inside = [](const Rect& r, const Rect& in) {
        constexpr float kSlack = 0.5f;
        return r.x >= in.x - kSlack && r.y >= in.y - kSlack &&
               r.x + r.width <= in.x + in.width + kSlack &&
               r.y + r.height <= in.y + in.height + kSlack;
    };
    // The pieces of each layer: shown one layer at a time, as a player sees them (the result,
    // the button after an advert and the claim panel are shown for the measure).
    const std::vector<std::pair<engine::GameObject*, std::vector<std::string>>> layers = {
        {screen->caseSelectionPanel.Get(),
         {"CoinCaseCard", "SkinCaseCard", "CoinCaseCardButton", "SkinCaseCardPreview1"}},
        {screen->coinOpenPanel.Get(),
         {"CoinCaseTitle", "CoinCaseHint", "CoinCaseStripFrame", "CoinCaseResult",
          "CoinCaseOpenButton", "CoinCaseWatchAdButton", "CoinCaseOpenAfterAdButton"}},
        {screen->blueCaseOpenPanel.Get(),
         {"SkinCaseTitle", "SkinCaseHint", "SkinCaseStripFrame", "SkinCaseOpenButton",
          "SkinCaseWatchAdButton", "ClaimPanel", "ClaimIconFrame", "ClaimButton"}},
        {world.Find("CaseInfoPanel", true), {"CaseInfoText", "CaseInfoCloseButton"}},
    };
    // Holds the rectangles of the first phone pass. While it is empty, measure() records; once
    // filled, later passes are compared with it.
    std::map<std::string, Rect> onPhone;
    std::map<std::string, float> stripCards;
    // Goes through the layers in one window size. The first call sets the baseline, a wide pass
    // compares shapes and strip lengths with it, and a later phone pass also compares positions
    // and widths. Each call opens the screen itself and leaves it closed with the cards selected,
    // so calls can follow each other.
    auto measure = [&](bool wide) {
        screen->OpenThis();
        runner.Advance(2);
        const Rect panel = bounds("CaseOpeningScreenPanel");
        EXPECT_TRUE(inside(panel, {0.0f, 0.0f, static_cast<float>(Screen::width()),
                                   static_cast<float>(Screen::height())}));
        // Taken before the layers are switched, as the button belongs to the screen's frame and is
        // in none of the lists. Every layer but the information panel has to keep clear of it.
        const Rect info = bounds("CaseInfoButton");
        std::map<std::string, Rect> shown;
        for (const auto& [layer, names] : layers) {
            for (const auto& [other, unused] : layers)
                other->SetActive(other == layer);
            // Pieces that play shows at different moments are all turned on together, so the
            // overlap checks further down cover the fullest state of each panel.
            for (const std::string& name : names)
                world.Find(name, true)->SetActive(true);
            runner.Advance(1);
            engine::LayoutCanvases(world);
            for (const std::string& name : names) {
                SCOPED_TRACE(name);
                const Rect r = bounds(name);
                shown[name] = r;
                EXPECT_TRUE(inside(r, panel));
                // The information panel is exempt: it is the layer that may lie over the button.
                if (layer != world.Find("CaseInfoPanel", true)) {
                    EXPECT_FALSE(r.Overlaps(info));
                }
                // The same shape as on the phone, at the window's scale; the list of what the
                // cases hold is text that wraps to its box, which is wider in a wide window, and
                // the claim panel is a little lower there, to stay under the case's title.
                const bool freeShape =
                    name == "CaseInfoText" || name == "ClaimPanel" || name == "ClaimIconFrame";
                // The ratio of width to height may differ by 2%: a piece of 200 by 100 on the
                // phone has ratio 2, so 1.96 to 2.04 passes. On a phone pass the pieces that may
                // change shape in a wide window are compared as well.
                if (onPhone.count(name) && (!wide || !freeShape)) {
                    const Rect& p = onPhone[name];
                    EXPECT_NEAR(r.width / r.height, p.width / p.height, 0.02f * p.width / p.height);
                    // Back on the phone, position and width must match to half a pixel. The height
                    // needs no check of its own, as the ratio above already ties it to the width.
                    if (!wide) {
                        EXPECT_NEAR(r.x, p.x, 0.5f);
                        EXPECT_NEAR(r.y, p.y, 0.5f);
                        EXPECT_NEAR(r.width, p.width, 0.5f);
                    }
                }
            }
        }
        const Rect coin = shown["CoinCaseCard"], skin = shown["SkinCaseCard"];
        // The strips were laid out for windows as wide as a phone's, so they hold as many cards.
        for (const char* strip : {"CoinCaseStrip", "SkinCaseStrip"}) {
            const auto count =
                static_cast<float>(world.Find(strip, true)->transform().children().size());
            // The first pass records the number of cards in each strip; a later pass with another
            // number means that the strip was rebuilt for the new width.
            if (onPhone.empty())
                stripCards[strip] = count;
            else
                EXPECT_EQ(count, stripCards[strip]) << strip;
        }
        if (wide) {
            EXPECT_NEAR(coin.y, skin.y, 0.5f) << "side by side";
            EXPECT_LT(coin.x + coin.width, skin.x);
            EXPECT_GT(panel.width, panel.height) << "a wide panel";
        } else {
            // Screen y grows upwards, so this asks that the coin card's middle lie above the skin
            // card's top edge. A coin card at y 500 with height 200 has its middle at 600, clear
            // of a skin card that ends at 500.
            EXPECT_GT(coin.y + coin.height * 0.5f, skin.y + skin.height) << "one over the other";
        }
        // The won skin's picture is square, as it was painted.
        EXPECT_NEAR(shown["ClaimIconFrame"].width, shown["ClaimIconFrame"].height, 1.0f);
        // What the skin case gave stands under its title and hint.
        for (const char* above : {"SkinCaseTitle", "SkinCaseHint"})
            EXPECT_FALSE(shown["ClaimPanel"].Overlaps(shown[above])) << above;
        // The open coin case's rows stand one under the other, clear of each other.
        const std::vector<std::string> rows = {"CoinCaseTitle",
                                               "CoinCaseHint",
                                               "CoinCaseStripFrame",
                                               "CoinCaseResult",
                                               "CoinCaseOpenButton",
                                               "CoinCaseWatchAdButton",
                                               "CoinCaseOpenAfterAdButton"};
        // Compares each row with the one before it, so the list has to stay in the order in which
        // the rows stand on the panel.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_FALSE(shown[rows[i - 1]].Overlaps(shown[rows[i]]))
                << rows[i - 1] << " and " << rows[i];
        // Stored only at the end of the pass, so the first pass is never compared with itself. The
        // information button is added by name because no layer lists it.
        if (onPhone.empty()) {
            onPhone = shown;
            onPhone["CaseInfoButton"] = info;
        } else {
            const Rect& p = onPhone["CaseInfoButton"];
            EXPECT_NEAR(info.width / info.height, p.width / p.height, 0.02f * p.width / p.height);
        }
        // Puts back what the measuring turned on; otherwise the next pass would open the screen
        // with these panels still showing.
        world.Find("ClaimPanel", true)->SetActive(false);
        world.Find("CaseInfoPanel", true)->SetActive(false);
        screen->caseSelectionPanel->SetActive(true);
        screen->coinOpenPanel->SetActive(false);
        screen->blueCaseOpenPanel->SetActive(false);
        screen->CloseThis();
        runner.Advance(1);
    };
    // The phone pass has to come first, because it supplies the shapes that the wide passes are
    // held to.
    Screen::SetSize(540, 960);
    measure(false);
    for (const glm::ivec2 size :
         {glm::ivec2(1920, 1080), glm::ivec2(1280, 720), glm::ivec2(1024, 768)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Screen::SetSize(size.x, size.y);
        // Gives the screen frames in the new size while it is closed, before it is opened and
        // measured.
        runner.Advance(2);
        measure(true);
    }
    // The second phone pass shows that the wide arrangement leaves nothing behind when the window
    // narrows again.
    Screen::SetSize(540, 960);
    runner.Advance(2);
    measure(false);
    Screen::SetSize(tall.x, tall.y);
}

// Doesn't build the screen in SetUp(), so each test builds it and then sets the clock and
// cooldowns before the chest is made.
class ChestTest : public CaseScreenFixture {
  protected:
    // Changes the waiting time in a copy of the content, leaving the shared one as authored. The
    // chest is tied to `objects`, so BuildScreen() must have run.
    ChestController* MakeChest(float required) {
        CasesContent content = Cases();
        content.chest.timeRequiredSinceAppStartup = required;
        engine::GameObject* bar = uikit::MakeCanvas(world, "Bar");
        ChestController* chest = BuildChest(world, bar->transform(), content, objects);
        return chest;
    }
    // Puts the free opening one minute into its authored wait of 240 minutes. The advert opening
    // gets the same stamp, or 0, which is the start of year one and so long past any wait.
    void CoinCaseOnCooldown(bool advertCooling) {
        data->liveSaveData.lastTimeDailyCoinCaseOpened = clock->NowTicks() - kMinute;
        data->liveSaveData.lastTimeDailyCoinCaseOpenWithAdClaimed =
            advertCooling ? clock->NowTicks() - kMinute : 0;
    }
};

TEST_F(ChestTest, TooEarlyInTheRunTheChestStaysHiddenForTheScene) {
    BuildScreen();
    // Building the screen may already have used up some time while the adverts loaded, so only the
    // rest is played to bring the world to 5 seconds, well short of the 30 required.
    runner.AdvanceSeconds(5.0 - world.clock().unscaledTime);
    ChestController* chest = MakeChest(30.0f);
    runner.Advance(2);
    EXPECT_FALSE(chest->chestTransform->gameObject().activeSelf());
    EXPECT_FALSE(chest->chestButton->interactable);
    // Takes the run to about 35 seconds, past the requirement. The chest has to stay hidden all
    // the same, because the decision fell when it was made.
    runner.AdvanceSeconds(30.0);
    EXPECT_FALSE(chest->chestTransform->gameObject().activeSelf()) << "judged once";
    EXPECT_EQ(chest->Cycles(), 0);
}

TEST_F(ChestTest, UnavailableCoinCaseRocksOnceAndRests) {
    BuildScreen();
    // Both ways to open the coin case are waiting, so the chest has nothing to call attention to.
    CoinCaseOnCooldown(true);
    ChestController* chest = MakeChest(0.0f);
    runner.Advance(1);
    EXPECT_FALSE(chest->isPlaying);
    runner.AdvanceSeconds(6.0);
    // A chest that keeps going gets through at least three cycles in seven seconds, as the next
    // test shows, so six seconds are enough to expose one that didn't stop.
    EXPECT_EQ(chest->Cycles(), 1);
    // At rest at the lower point, upright.
    const glm::vec3 home = chest->transform().position();
    // The moving part is a child object; its resting place is measured from the chest's own
    // position, which stays put.
    const glm::vec3 at = chest->chestTransform->transform().position();
    EXPECT_NEAR(at.y, home.y - chest->lowerLimit, 0.01f);
    EXPECT_NEAR(std::abs(chest->chestTransform->transform().rotation().z), 0.0f, 1e-4f);
}

TEST_F(ChestTest, AvailableCoinCaseKeepsTheChestMovingUntilItIsPressed) {
    BuildScreen();
    // Both passes share one world. The first finds the free opening available; the second puts
    // that on its wait, so only the advert can keep the chest moving.
    for (bool viaAdvert : {false, true}) {
        if (viaAdvert) CoinCaseOnCooldown(false);  // the advert is ready and its cooldown over
        ChestController* chest = MakeChest(0.0f);
        runner.AdvanceSeconds(7.0);
        EXPECT_TRUE(chest->isPlaying);
        EXPECT_GE(chest->Cycles(), 3);
        chest->chestButton->Press();
        EXPECT_TRUE(objects.screen->gameObject().activeSelf());
        // Read right after the press, while a cycle is under way. Exactly one more may be counted:
        // none would mean the movement was cut short, two that the loop went on.
        const int pressedAt = chest->Cycles();
        runner.AdvanceSeconds(6.0);
        EXPECT_EQ(chest->Cycles(), pressedAt + 1) << "the running cycle ends the loop";
        // The next pass checks that its own press opens the screen, which means something only if
        // the screen is closed again.
        objects.screen->CloseThis();
    }
}

// The authored cases.
class CaseContentTest : public CasesFixture {};

// Guards additions to the catalogue: a new skin that isn't also put into a weighted group of the
// skin case fails here by name.
TEST_F(CaseContentTest, EverySkinOfTheCatalogueCanBeWon) {
    const CasesContent& content = Cases();
    // Only groups with weight count, since a group without any is never drawn and its skins could
    // not be won.
    std::set<std::int64_t> reachable;
    for (const auto& group : content.skinCase.config->probabilityGroups)
        if (group.probability > 0)
            for (const auto& item : group.items)
                reachable.insert(item->itemId);
    for (const auto& skin : items.itemTable->items)
        EXPECT_TRUE(reachable.count(skin->itemId)) << skin->itemName << " is in no skin case group";
    EXPECT_GT(content.skinCase.config->casePrice, 0);
    // Every coin case item is a pile of coins, and the logged shares add up to the whole.
    float shares = 0.0f;
    // The shares are rounded floats, so their sum may miss 100 slightly: 33.33334 and 66.66667
    // already make 100.00001. Hence the tolerance.
    for (const auto& group : content.coinCase.config->probabilityGroups) {
        shares += group.trueProbability;
        for (const auto& item : group.items)
            EXPECT_NE(dynamic_cast<CoinCaseItem*>(item.get()), nullptr);
    }
    EXPECT_NEAR(shares, 100.0f, 1e-3f);
}

// Every skin's name on its card of the strip, at the smallest readable size, stays inside the
// card's tile and inside the band under the picture: the longest word of any name fits the card's
// width, and no name needs more than the band's two lines.
TEST_F(CaseContentTest, EverySkinsNameFitsItsCardOnTheStrip) {
    const CasesContent& content = Cases();
    engine::GameObject* canvas = uikit::MakeCanvas(world, "Canvas");
    runner.Advance(1);
    // Searches the direct children of one object. Every card uses the same names for its parts, so
    // a search of the whole world could return a part of another card.
    auto child = [](engine::GameObject* o, const std::string& name) -> engine::GameObject* {
        for (engine::Transform* c : o->transform().children())
            if (c->gameObject().name() == name) return &c->gameObject();
        return nullptr;
    };
    for (const auto& group : content.skinCase.config->probabilityGroups) {
        for (const auto& item : group.items) {
            engine::GameObject* card =
                world.Instantiate(MakeCaseItemCardTemplate(item, CaseCardTier::Common),
                                  std::nullopt, std::nullopt, &canvas->transform());
            // Gives the card the size of a strip cell, 1.15 times as high as it is wide: a cell
            // 200 wide makes a card 230 high. The name wraps to this width, so another size would
            // test another layout.
            card->GetComponent<engine::RectTransform>()->sizeDelta = {
                content.strip.cellWidth, content.strip.cellWidth * 1.15f};
            engine::GameObject* tile = child(card, "Tile");
            ASSERT_NE(tile, nullptr);
            engine::GameObject* labelObject = child(tile, "CaseItemLabel");
            ASSERT_NE(labelObject, nullptr);
            const auto* label = labelObject->GetComponent<engine::Text>();
            // Without a font there are no glyphs to measure, so the whole test is skipped and not
            // failed.
            if (!label->usedFont()) GTEST_SKIP() << "no font";
            EXPECT_EQ(label->text, item->itemName);
            EXPECT_GE(label->fontSize, uikit::theme().smallTextSize);
            std::vector<engine::Vertex2D> glyphs;
            // Collects the glyphs' corners in a list of its own, so the text is measured as it
            // would be drawn and not by the label's box.
            engine::UiPainter painter(false, &glyphs);
            label->PaintGlyphs(painter);
            ASSERT_FALSE(glyphs.empty()) << item->itemName;
            // The bounds start from the first corner, which is why an empty list has to be ruled
            // out above.
            glm::vec2 lo = glyphs[0].position, hi = lo;
            for (const engine::Vertex2D& v : glyphs) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            const engine::Rect tileRect =
                tile->GetComponent<engine::RectTransform>()->ScreenBounds();
            const engine::Rect band = label->rectTransform()->ScreenBounds();
            // Clear of the sides by 5% of the card, so a name never reads as running off it.
            const float margin = tileRect.width * 0.05f;
            // On a tile 200 wide the margin is 10, so the glyphs must lie between 10 and 190 from
            // its left edge.
            EXPECT_GE(lo.x, tileRect.x + margin)
                << item->itemName << " runs onto the card's left edge";
            EXPECT_LE(hi.x, tileRect.x + tileRect.width - margin)
                << item->itemName << " runs onto the card's right edge";
            // With y growing upwards, `lo.y` is the lowest point of the last line. One unit of
            // slack is allowed at the bottom and at the top of the band.
            EXPECT_GE(lo.y, band.y - 1.0f) << item->itemName << " falls below its band";
            EXPECT_LE(hi.y, band.y + band.height + 1.0f)
                << item->itemName << " rises into the picture";
            world.Destroy(card);
        }
    }
}

TEST_F(CaseContentTest, BadCaseFilesNameTheFieldAndTheProblem) {
    // Called for its side effect: it fills the item table that ParseCases() checks skin ids
    // against.
    Cases();
    const std::string good = ReadContentFile(ContentFolder() / "cases.json", "cases.json");
    struct Case {
        std::string from;
        std::string to;
        std::string message;
    };
    // Each row makes one change to the shipped text and gives part of the error it must cause. The
    // first strings have to match cases.json to the letter, so an edit there may need one here.
    const Case cases[] = {
        {"\"casePrice\": 120", "\"casePrice\": -5", "skinCase.casePrice: must be between 0"},
        {"[1001, 1002, 1004, 2001]", "[1001, 1002, 9999]", "9999 is no skin of the catalogue"},
        {"[1001, 1002, 1004, 2001]", "[1001, 1002, 1002]", "1002 is listed twice"},
        {"[50, 60, 75]", "[]", "items: must hold an item"},
        {"\"probability\": 60, \"items\": [50", "\"probability\": 160, \"items\": [50",
         "probability: must be between 0 and 100"},
        {"\"tier\": \"rare\", \"probability\": 28", "\"tier\": \"shiny\", \"probability\": 28",
         "tier: must be \"common\""},
        {"\"minuteIntervalToOpen\": 240", "\"minuteIntervalToOpen\": 240, \"colour\": 1",
         "coinCase.colour: is not a known field"},
    };
    for (const Case& c : cases) {
        // Starts from the intact text each time, so every error comes from its own change alone.
        std::string text = good;
        const auto at = text.find(c.from);
        // Stops the test when the shipped file no longer holds the text, as there would be nothing
        // to replace.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        try {
            ParseCases(text, "content/cases.json", *items.itemTable);
            // Reached only when the parser didn't throw, which means the bad value was let
            // through.
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // A search from the back limited to position 0 is a test for a prefix: the message has
            // to begin with the file's name.
            EXPECT_EQ(std::string(e.what()).rfind("content/cases.json: ", 0), 0u) << e.what();
        }
    }
    // A case whose groups all weigh nothing is refused (its draw could never open).
    std::string text = good;
    // The comma in the last pattern keeps it from matching a longer number such as 28. It isn't
    // part of what is replaced: of the pattern's 17 characters only 16 are, so the comma stays and
    // the text remains valid JSON. Each pass changes the first match only.
    for (const char* w : {"\"probability\": 60", "\"probability\": 28", "\"probability\": 10",
                          "\"probability\": 2,"})
        text.replace(text.find(w), std::string(w).size() - (w[std::strlen(w) - 1] == ',' ? 1 : 0),
                     "\"probability\": 0");
    EXPECT_THROW(ParseCases(text, "content/cases.json", *items.itemTable), ContentError);
}

}  // namespace
