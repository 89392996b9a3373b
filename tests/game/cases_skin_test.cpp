// The skin case: its price, its advert for coins, and the claim panel.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/cases/ClaimPanel.h"
#include "game/cases/UIBlueCaseCardSelection.h"
#include "tests/game/cases_fixture.h"

namespace {

using Orvanth::CaseOpeningToolkit::Demo::ClaimPanel;
using Orvanth::CaseOpeningToolkit::Demo::UI::UIBlueCaseCardSelection;

// Plays the skin case through its real buttons on a simulated clock and checks four things: the
// coin balance, which buttons show, the list of owned skins, and what has reached the save. A test
// sets the balance in the live record, opens the panel, presses the button and advances the runner
// past the slide, after which the claim panel offers either a claim or a sale. Record() is the
// state in memory and Saved() the state on file, so comparing them shows when a change is written.
// The balance has to be set before WinSkin, which needs a usable open button.
class SkinCaseTest : public CaseScreenFixture {
  protected:
    void SetUp() override {
        CaseScreenFixture::SetUp();
        // The screen has to be built before the claim panel is read off skinCase, because the
        // pointer is cached once here and used by the tests as it is.
        BuildScreen();
        claim = skinCase->claimPanel.Get();
    }
    GameData& Record() { return data->liveSaveData; }
    bool OpenUsable() const { return skinCase->actionButton->interactable; }
    bool AdShown() const { return skinCase->watchAdButton->gameObject().activeSelf(); }
    static bool Shown(const engine::Component* c) { return c->gameObject().activeSelf(); }
    // Opens the case on the skin `id` and lets the strip stop.
    void WinSkin(std::int64_t id, std::int32_t value = 40) {
        // The arguments are the skin's id, its selling value and the price of an opening, so a
        // caller needs at least 100 coins.
        skinCase->caseConfig = OneSkin(id, value, 100);
        // The panel is made inactive first, so that OpenSkinPanel activates it anew with the
        // config just set.
        objects.screen->blueCaseOpenPanel->SetActive(false);
        OpenSkinPanel();
        // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
        // failures too.
        ASSERT_TRUE(OpenUsable());
        skinCase->actionButton->Press();
        runner.AdvanceSeconds(Cases().strip.animationDuration + 0.05);
        ASSERT_TRUE(Shown(claim));
    }
    std::vector<std::int64_t> Owned() {
        // A record without a list counts as owning nothing, so tests can compare the result
        // directly.
        if (!Record().boughtItems) return {};
        return {Record().boughtItems->begin(), Record().boughtItems->end()};
    }

    ClaimPanel* claim = nullptr;
};

TEST_F(SkinCaseTest, OpenButtonAndAdvertFollowTheBalance) {
    struct Case {
        float balance;
        bool loaded;
        bool adCooling;
        bool usable;
        bool offered;
    };
    const Case cases[] = {
        {100.0f, true, false, true, false},  // exactly the price
        {99.5f, true, false, false, true},
        {99.5f, true, true, false, false},
        {99.5f, false, false, false, false},
        {150.0f, true, false, true, false},  // can afford it: no advert
    };
    // The price is 100, which puts the rows at 100 and 99.5 on either side of the limit: an equal
    // balance is enough.
    skinCase->caseConfig = OneSkin(1001, 40, 100);
    OpenSkinPanel();
    auto* card = world.FindObjectOfType<UIBlueCaseCardSelection>(true);
    ASSERT_NE(card, nullptr);
    for (const Case& c : cases) {
        Record().playerCoins = c.balance;
        // A claim one minute old is still cooling down, while 0 stands for no claim that could
        // hold the advert back.
        Record().lastTimeBlueCaseOpenWithAdClaimed = c.adCooling ? clock->NowTicks() - kMinute : 0;
        LoadedAd<SkinRedeemRewardedUnit>()->showable = c.loaded;
        // The values above were written straight into the record, so the panel, and below it the
        // card, are asked to evaluate again before they are read.
        skinCase->EvaluateCaseAvailability();
        EXPECT_EQ(OpenUsable(), c.usable) << c.balance;
        EXPECT_EQ(AdShown(), c.offered) << c.balance;
        card->EvaluateCaseAvailability();
        EXPECT_EQ(card->openButton->interactable, c.usable) << "card " << c.balance;
        EXPECT_EQ(card->watchAdButton->gameObject().activeSelf(), c.offered)
            << "card " << c.balance;
    }
}

TEST_F(SkinCaseTest, PriceIsTakenWhenTheStripStartsAndSavedWhenItStops) {
    Record().playerCoins = 100.0f;
    skinCase->caseConfig = OneSkin(1001, 40, 100);
    OpenSkinPanel();
    EXPECT_EQ(skinCase->actionButtonText->text, "100");
    // Starting at -1 means the zero expected later can only come from the listener, not from a
    // callback that never ran.
    glm::vec3 grownFrom(-1.0f);
    skinCase->caseOpeningVisualController->OnAnimationComplete.Add(
        this, [&] { grownFrom = claim->transform().localScale(); });
    skinCase->actionButton->Press();
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 0.0f);
    EXPECT_FALSE(OpenUsable());
    // Between press and stop the save may be absent or hold an older balance, but it must not show
    // the 0 that memory already has.
    const std::optional<GameData> during = Saved();
    EXPECT_TRUE(!during || during->playerCoins != 0.0f);
    runner.AdvanceSeconds(Cases().strip.animationDuration + 0.05);
    ASSERT_TRUE(Saved());
    EXPECT_FLOAT_EQ(Saved()->playerCoins, 0.0f);
    EXPECT_FALSE(OpenUsable());

    // The claim panel grows in from nothing, past its size and back.
    ASSERT_TRUE(Shown(claim));
    EXPECT_EQ(grownFrom, glm::vec3(0.0f));
    // The panel began to grow up to 0.05 s before the last advance ended, so this samples it at
    // about 0.3 s and the next step at about 0.6 s.
    runner.AdvanceSeconds(0.25);
    EXPECT_GT(claim->transform().localScale().x, 0.5f);
    runner.AdvanceSeconds(0.3);
    EXPECT_EQ(claim->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(SkinCaseTest, NewSkinIsClaimedOnceAndReachesTheSaveWhenTheCaseCloses) {
    Record().playerCoins = 300.0f;
    WinSkin(2002);
    EXPECT_EQ(claim->itemNameText->text, "Night Body");
    EXPECT_TRUE(claim->iconImage->sprite) << "the skin's picture";
    EXPECT_TRUE(Shown(claim->claimButton.Get()));
    EXPECT_FALSE(Shown(claim->sellButton.Get()));
    EXPECT_FALSE(Shown(claim->extraText.Get()));
    claim->claimButton->Press();
    EXPECT_EQ(Owned(), std::vector<std::int64_t>{2002});
    EXPECT_FALSE(Shown(claim));
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 200.0f);
    // The save made when the strip stopped exists by now, but the claim has changed only the
    // record in memory.
    EXPECT_TRUE(!Saved()->boughtItems || !Saved()->boughtItems->Contains(2002)) << "not saved yet";

    objects.screen->CloseThis();  // the skin case's panel closes
    ASSERT_TRUE(Saved()->boughtItems);
    EXPECT_TRUE(Saved()->boughtItems->Contains(2002));
}

TEST_F(SkinCaseTest, ClosingDuringTheStripClaimsOnceAndTheOldSlideNeverEnds) {
    Record().playerCoins = 280.0f;
    skinCase->caseConfig = OneSkin(1002, 40, 100);
    OpenSkinPanel();
    skinCase->actionButton->Press();
    // The first slide has 70% of its time left here. The later advance of a full duration plus 0.2
    // s outlasts that, so a surviving slide would have ended and shown the panel.
    runner.AdvanceSeconds(Cases().strip.animationDuration * 0.3);
    objects.screen->CloseThis();  // mid-strip: the skin is claimed and saved
    EXPECT_EQ(Owned(), std::vector<std::int64_t>{1002});
    OpenSkinPanel();  // back before the first slide would have ended
    runner.AdvanceSeconds(Cases().strip.animationDuration + 0.2);
    EXPECT_FALSE(Shown(claim)) << "no claim panel for the opening already settled";
    // One price is gone, 280 - 100 = 180; charging again on reopening would leave 80.
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 180.0f);
    EXPECT_FLOAT_EQ(Saved()->playerCoins, 180.0f);
    EXPECT_EQ(Owned(), std::vector<std::int64_t>{1002});
}

TEST_F(SkinCaseTest, OwnedSkinCanOnlyBeSold) {
    Record().playerCoins = 100.0f;
    // Ownership is set before the win, since it decides whether the claim panel offers a claim or
    // a sale.
    Record().boughtItems = Int64List{1001};
    WinSkin(1001, 40);
    EXPECT_FALSE(Shown(claim->claimButton.Get()));
    EXPECT_TRUE(Shown(claim->sellButton.Get()));
    EXPECT_TRUE(Shown(claim->extraText.Get()));
    EXPECT_EQ(claim->sellButtonText->text, "SELL FOR 40");
    EXPECT_FALSE(OpenUsable());
    claim->sellButton->Press();
    // The opening took all 100 coins and the sale paid the skin's value: 100 - 100 + 40 = 40.
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 40.0f);
    EXPECT_EQ(Owned(), std::vector<std::int64_t>{1001});
    EXPECT_FALSE(Shown(claim));
    EXPECT_FALSE(OpenUsable());  // re-evaluated: 40 does not buy another
}

TEST_F(SkinCaseTest, ClaimPanelStaysHiddenAfterItsParentClosesAndTheSkinIsKept) {
    Record().playerCoins = 100.0f;
    WinSkin(1002);
    objects.screen->CloseThis();  // with the claim panel open
    OpenSkinPanel();
    EXPECT_FALSE(Shown(claim));
    // The paid opening was not lost: the new skin was claimed and saved as the panel closed.
    EXPECT_EQ(Owned(), std::vector<std::int64_t>{1002});
    EXPECT_TRUE(Saved()->boughtItems->Contains(1002));
    EXPECT_FALSE(skinCase->HasUnsettledItem());
}

TEST_F(SkinCaseTest, AdvertForCoinsMakesTheCaseAffordable) {
    Record().playerCoins = 40.0f;
    skinCase->caseConfig = OneSkin(1001, 40, 120);
    OpenSkinPanel();
    ASSERT_TRUE(AdShown());
    skinCase->watchAdButton->Press();
    // The cooldown is stamped on the press, before the reward is earned or the advert closed.
    EXPECT_EQ(Record().lastTimeBlueCaseOpenWithAdClaimed, clock->NowTicks());
    engine::ScriptedRewardedAd* ad = adverts->Showing();
    ASSERT_NE(ad, nullptr);
    ad->EarnReward();
    ad->Close();
    runner.Advance(2);
    // The advert paid 250 on top of the 40, which lifts the balance above the price of 120.
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 290.0f);
    EXPECT_TRUE(OpenUsable());
    EXPECT_FALSE(AdShown());
}

}  // namespace
