// The free coin case: cooldowns and their labels, the advert, the payout and its count-up.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/time/Random.h"
#include "game/cases/EndGameUICoinManager.h"
#include "game/frame/Pooler.h"
#include "tests/game/cases_fixture.h"

namespace {

// Plays the free coin case against a live record, a settable clock and scripted adverts. Two
// stamps in the record, the last free opening and the last advert claimed, decide at each
// evaluation which button is usable and what the label says. An opening then runs strip, pause and
// count-up before the balance moves and is saved, unless it is cut short, which pays at once. Time
// has two sources that tests must move separately: `clock` for the stamps, `runner` for frames,
// countdowns and animations. Tests write stamps through Record() and then reopen the panel or call
// the evaluation.
class CoinCaseTest : public CaseScreenFixture {
  protected:
    void SetUp() override {
        CaseScreenFixture::SetUp();
        BuildScreen();
    }
    GameData& Record() { return data->liveSaveData; }
    std::string Label() const { return coinCase->actionButtonText->text; }
    bool OpenUsable() const { return coinCase->actionButton->interactable; }
    bool AdShown() const { return coinCase->watchAdButton->gameObject().activeSelf(); }
    // Reopens the coin panel, which evaluates afresh (and stops the countdowns of before).
    void Reopen() {
        objects.screen->coinOpenPanel->SetActive(false);
        OpenCoinPanel();
    }
};

TEST_F(CoinCaseTest, CooldownLabels) {
    struct Case {
        const char* what;
        std::int32_t interval;
        std::int64_t stamp;  // relative to now, in ticks; kNever for 0
        bool cooling;
        std::string label;
    };
    // A marker, not an offset: the loop writes 0 for it and never adds it to the clock, where it
    // would give a meaningless stamp. A plain 0 in the table would mean opened right now.
    constexpr std::int64_t kNever = INT64_MIN;
    // The label is the time left without whole days or fractions: 25 h less half a second is
    // 24:59:59.5, shown as 00:59:59. The last row's stamp is exactly the interval old, and that
    // already counts as over.
    const Case cases[] = {
        {"59 min 59 s ago", 60, -(59 * kMinute + 59 * kSecond), true, "00:00:01"},
        {"25 h interval, half a second ago", 25 * 60, -kSecond / 2, true, "00:59:59"},
        {"never opened", 60, kNever, false, "Open"},
        // A stamp ahead of the clock counts from now: the full interval, then the case opens.
        {"clock moved back two hours", 60, 2 * 60 * kMinute, true, "01:00:00"},
        {"stamp thirty days ahead", 60, 30 * 24 * 60 * kMinute, true, "01:00:00"},
        {"just over the interval", 60, -(60 * kMinute), false, "Open"},
    };
    // While an advert is offered the label is left alone, so the time left could not be read from
    // it. The clock stands still through the loop, which keeps this cooldown running for every
    // row.
    Record().lastTimeDailyCoinCaseOpenWithAdClaimed = clock->NowTicks();  // no advert offered
    for (const Case& c : cases) {
        coinCase->minuteIntervalToOpen = c.interval;
        Record().lastTimeDailyCoinCaseOpened = c.stamp == kNever ? 0 : clock->NowTicks() + c.stamp;
        Reopen();
        EXPECT_EQ(coinCase->IsCaseOnCooldown(), c.cooling) << c.what;
        EXPECT_EQ(OpenUsable(), !c.cooling) << c.what;
        EXPECT_EQ(Label(), c.label) << c.what;
    }
}

// Adding an interval to INT64_MAX would overflow. Both stamps have to be written back as now, not
// just treated as now: a stamp left in the future would restart the full hour at each evaluation
// until the clock caught up with it.
TEST_F(CoinCaseTest, AStampAtTheEndOfTimeCoolsDownOnceFromNow) {
    coinCase->minuteIntervalToOpen = 60;
    Record().lastTimeDailyCoinCaseOpenWithAdClaimed = INT64_MAX;
    Record().lastTimeDailyCoinCaseOpened = INT64_MAX;
    OpenCoinPanel();
    EXPECT_EQ(Label(), "01:00:00");
    EXPECT_EQ(Record().lastTimeDailyCoinCaseOpened, clock->NowTicks());
    EXPECT_EQ(Record().lastTimeDailyCoinCaseOpenWithAdClaimed, clock->NowTicks());
    clock->AdvanceSeconds(3600.0);
    runner.AdvanceSeconds(1.0);
    EXPECT_EQ(Label(), "Open");
    EXPECT_TRUE(OpenUsable());
}

TEST_F(CoinCaseTest, CountdownReachesZeroAndTheCaseOpensAgain) {
    coinCase->minuteIntervalToOpen = 60;
    Record().lastTimeDailyCoinCaseOpenWithAdClaimed = clock->NowTicks();
    Record().lastTimeDailyCoinCaseOpened = clock->NowTicks() - (59 * kMinute + 58 * kSecond);
    OpenCoinPanel();
    EXPECT_EQ(Label(), "00:00:02");
    // The clock moves first, so that the countdown reads the new time when its frames run. The
    // panel is not reopened, so the change to "Open" must come from the countdown itself.
    clock->AdvanceSeconds(1.0);
    runner.AdvanceSeconds(1.0);
    EXPECT_EQ(Label(), "00:00:01");
    EXPECT_FALSE(OpenUsable());
    clock->AdvanceSeconds(1.0);
    runner.AdvanceSeconds(1.0);
    EXPECT_EQ(Label(), "Open");
    EXPECT_TRUE(OpenUsable());
}

TEST_F(CoinCaseTest, AdvertOfferedOnlyWhileCoolingDownWithAnAdvertReadyAndItsCooldownOver) {
    struct Case {
        const char* what;
        bool cooling;
        bool loaded;
        bool adCooling;
        bool shown;      // watchAdButton after the evaluation (it starts shown)
        bool countdown;  // the label shows the time left
    };
    const Case cases[] = {
        {"offered", true, true, false, true, false},
        {"advert cooldown running", true, true, true, true, true},  // left as it was
        {"no advert loaded", true, false, false, true, true},
        {"case available", false, true, false, false, false},
    };
    // A stamp one minute old leaves 239 of 240 minutes, the 03:59:00 expected below, and 29 of 30
    // for the advert.
    coinCase->minuteIntervalToOpen = 240;
    coinCase->withAdMinuteIntervalToOpen = 30;
    OpenCoinPanel();
    for (const Case& c : cases) {
        Record().lastTimeDailyCoinCaseOpened = c.cooling ? clock->NowTicks() - kMinute : 0;
        Record().lastTimeDailyCoinCaseOpenWithAdClaimed =
            c.adCooling ? clock->NowTicks() - kMinute : 0;
        LoadedAd<CoinCaseOpenWithAdRewardedUnit>()->showable = c.loaded;
        // Button and label get known values before each evaluation, so that one left alone can be
        // told from one rewritten: "before" survives only in the row where the advert is offered.
        coinCase->SetIsWatchAdButtonEnabled(true);
        coinCase->actionButtonText->text = "before";
        coinCase->EvaluateCaseAvailability();
        EXPECT_EQ(AdShown(), c.shown) << c.what;
        EXPECT_EQ(OpenUsable(), !c.cooling) << c.what;
        if (c.countdown)
            EXPECT_EQ(Label(), "03:59:00") << c.what;
        else
            EXPECT_EQ(Label(), c.cooling ? "before" : "Open") << c.what;
    }
    // An advert that finishes loading after an evaluation waits for the next one.
    LoadedAd<CoinCaseOpenWithAdRewardedUnit>()->showable = false;
    Record().lastTimeDailyCoinCaseOpened = clock->NowTicks() - kMinute;
    Record().lastTimeDailyCoinCaseOpenWithAdClaimed = 0;
    coinCase->SetIsWatchAdButtonEnabled(false);
    coinCase->EvaluateCaseAvailability();
    LoadedAd<CoinCaseOpenWithAdRewardedUnit>()->showable = true;
    runner.Advance(5);
    EXPECT_FALSE(AdShown());
}

TEST_F(CoinCaseTest, FreeOpeningBurstsCountsUpFromTheWholeBalanceAndSaves) {
    coinCase->caseConfig = OnePile(100);
    // The half coin tells the two labels apart: the count-up runs in whole coins from 10 to 110,
    // and the exact balance shown afterwards is 110.5.
    Record().playerCoins = 10.5f;
    Reopen();
    ASSERT_TRUE(OpenUsable());
    const std::int64_t opened = clock->NowTicks();
    coinCase->actionButton->Press();
    EXPECT_FALSE(OpenUsable());
    EXPECT_EQ(Record().lastTimeDailyCoinCaseOpened, opened);
    const std::optional<GameData> before = Saved();
    EXPECT_TRUE(!before || before->lastTimeDailyCoinCaseOpened != opened)
        << "nothing is saved while the strip runs";

    EXPECT_FALSE(coinCase->resultText->gameObject().activeInHierarchy()) << "not while it spins";
    runner.AdvanceSeconds(Cases().strip.animationDuration + 0.05);
    EXPECT_TRUE(coinCase->resultText->gameObject().activeInHierarchy());
    EXPECT_EQ(coinCase->resultText->text, "YOU GOT 100 COINS!");
    // 100 coins: 2 x (3, 4 or 5) pictures.
    const auto waiting = coinCase->endGameUICoinManager->WaitingCoins().size();
    EXPECT_TRUE(waiting == 6 || waiting == 8 || waiting == 10) << waiting;
    runner.AdvanceSeconds(1.0);  // the pause before the count-up
    // 0.3 s into the count-up the label must lie strictly between its ends, 10 and 110; the 0.8 s
    // below take it past its end.
    runner.AdvanceSeconds(0.3);
    const int shown = std::stoi(coinCase->balanceText->text);
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 110);
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 10.5f) << "the balance moves at the end of the count-up";
    runner.AdvanceSeconds(0.8);
    // The count-up ended at 110; the balance label then shows the exact balance.
    EXPECT_EQ(coinCase->balanceText->text, "110.5");
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 110.5f);
    const std::optional<GameData> saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_FLOAT_EQ(saved->playerCoins, 110.5f);
    EXPECT_EQ(saved->lastTimeDailyCoinCaseOpened, opened);
    // Cooling down again with an advert loaded and its cooldown over: the advert is offered and
    // the label is left as it was.
    EXPECT_FALSE(OpenUsable());
    EXPECT_TRUE(AdShown());
    EXPECT_EQ(Label(), "Open");
}

TEST_F(CoinCaseTest, OpeningEarnedByAnAdvertKeepsTheFreeCooldown) {
    coinCase->caseConfig = OnePile(50);
    const std::int64_t freeOpening = clock->NowTicks() - 10 * kMinute;
    Record().lastTimeDailyCoinCaseOpened = freeOpening;
    Reopen();
    ASSERT_TRUE(AdShown());
    // The advert's cooldown starts at this press, before the reward is earned.
    coinCase->watchAdButton->Press();
    EXPECT_EQ(Record().lastTimeDailyCoinCaseOpenWithAdClaimed, clock->NowTicks());
    engine::ScriptedRewardedAd* ad = adverts->Showing();
    ASSERT_NE(ad, nullptr);
    ad->EarnReward();
    ad->Close();
    // The scripted service is given the world's queue to report through, so frames must pass
    // before the earned reward reaches the session data.
    runner.Advance(2);
    EXPECT_TRUE(data->sessionData.isCoinCaseAvailableAfterAd);
    EXPECT_TRUE(coinCase->openAfterAdButton->gameObject().activeSelf());

    coinCase->openAfterAdButton->Press();
    EXPECT_FALSE(coinCase->openAfterAdButton->gameObject().activeSelf());
    runner.AdvanceSeconds(Cases().strip.animationDuration + 0.05);
    EXPECT_FALSE(data->sessionData.isCoinCaseAvailableAfterAd);
    runner.AdvanceSeconds(2.2);
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 50.0f);
    EXPECT_EQ(Record().lastTimeDailyCoinCaseOpened, freeOpening);
    EXPECT_FALSE(AdShown()) << "the advert's own cooldown runs now";
}

TEST_F(CoinCaseTest, ClosingTheScreenOrLeavingTheAppMidOpeningStillPays) {
    // Closed during the strip.
    coinCase->caseConfig = OnePile(75);
    Reopen();
    coinCase->actionButton->Press();
    runner.AdvanceSeconds(1.0);
    // The amount is already fixed while the strip still runs, which is what lets an early close
    // pay it.
    EXPECT_EQ(coinCase->PendingPayout(), 75);
    objects.screen->CloseThis();  // back to the cards: the coin panel goes inactive
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 75.0f);
    ASSERT_TRUE(Saved());
    EXPECT_FLOAT_EQ(Saved()->playerCoins, 75.0f);
    EXPECT_EQ(Saved()->lastTimeDailyCoinCaseOpened, clock->NowTicks());
    runner.AdvanceSeconds(8.0);
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 75.0f) << "paid once";

    // The app goes to the background during the count-up, and comes back.
    Record().lastTimeDailyCoinCaseOpened = 0;
    Reopen();
    coinCase->actionButton->Press();
    // 1.0 s of pause and 0.2 s of count-up after the strip. Pausing the app there must pay the
    // second 75 without waiting for the end: 75 + 75 = 150.
    runner.AdvanceSeconds(Cases().strip.animationDuration + 1.2);
    world.SetAppPaused(true);
    runner.Advance(1);
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 150.0f);
    EXPECT_FLOAT_EQ(Saved()->playerCoins, 150.0f);
    world.SetAppPaused(false);
    runner.AdvanceSeconds(1.5);
    EXPECT_FLOAT_EQ(data->PlayerCoins(), 150.0f) << "paid once";
    EXPECT_EQ(coinCase->balanceText->text, "150");
}

TEST_F(CoinCaseTest, BurstSizeAndItsPicturesBeforeAndAfterTheyFly) {
    auto* burst = coinCase->endGameUICoinManager.Get();
    // The upper bound is left out: 2 to 5 draws 2, 3 or 4, and 120 coins double that to 4, 6 or 8.
    // 49 coins are too few for a single picture.
    burst->minSpawnCount = 2;
    burst->maxSpawnCount = 5;
    OpenCoinPanel();
    std::set<std::size_t> sizes;
    for (int seed = 0; seed < 40; ++seed) {
        engine::Random::Seed(static_cast<std::uint64_t>(seed));
        burst->SpawnCoins(120);
        sizes.insert(burst->WaitingCoins().size());
        burst->CollectRemainingCoins();
    }
    EXPECT_EQ(sizes, (std::set<std::size_t>{4, 6, 8}));
    burst->SpawnCoins(49);
    EXPECT_TRUE(burst->WaitingCoins().empty());

    // Collected within the first half second: handed back, inactive, and none flies.
    burst->SpawnCoins(100);
    // Copied before the collection empties the list, to follow the same pictures afterwards.
    std::vector<engine::Ref<engine::GameObject>> pictures = burst->WaitingCoins();
    burst->CollectRemainingCoins();
    // Past the half second at which uncollected pictures would fly. Collected ones still exist,
    // only inactive, while those that fly are gone in the end and their references test false.
    runner.AdvanceSeconds(0.7);
    for (const auto& p : pictures) {
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->activeSelf());
    }
    // The screen's close button collects them too.
    burst->SpawnCoins(100);
    pictures = burst->WaitingCoins();
    ASSERT_FALSE(pictures.empty());
    world.Find("CaseOpeningScreenClose")->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(burst->WaitingCoins().empty());
    for (const auto& p : pictures) {
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->activeSelf());
    }
    OpenCoinPanel();
    // Left alone, they fly after half a second and are gone within a second more.
    burst->SpawnCoins(100);
    pictures = burst->WaitingCoins();
    runner.AdvanceSeconds(0.55);
    EXPECT_TRUE(burst->WaitingCoins().empty());
    burst->CollectRemainingCoins();  // nothing left to collect
    runner.AdvanceSeconds(1.1);
    for (const auto& p : pictures)
        EXPECT_FALSE(p);
}

}  // namespace
