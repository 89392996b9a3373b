// The ad manager, its consent flow and the rewarded ad units, on scripted services.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/ads/AnalyticsIniter.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/EndLevelBonusRewardedUnit.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/ads/SkipLevelRewardedUnit.h"
#include "game/ads/UIConsentController.h"
#include "tests/game/ads_fixture.h"

namespace {

using engine::AdError;
using engine::AnalyticsSeverity;
using engine::LogLevel;

// The expected texts are compared as whole strings, so this prefix, its colon and the single space
// that follows it are part of what the tests check.
const std::string kPrefix = "@Tavlin Ad Manager:";

// Asking about a type that has no registered unit leaves this text in two places: once in the log
// at Info and once in analytics at Error. The tests that use it count both.
std::string NotFoundText(const std::string& kind) {
    return kPrefix + " No rewarded ad unit of type " + kind +
           " found in dictionary while checking if ad is available";
}

class AdManagerTest : public AdsFixture {};

// Follows one start to its end: consent update, consent form, the start of the advert and
// analytics services, then one load for each unit in content order. The call counts of exactly 1
// also show that no step runs twice.
TEST_F(AdManagerTest, StartsThroughConsentAndRegistersTheUnitsInOrder) {
    Build(Content<SkipLevelRewardedUnit, SkinRedeemRewardedUnit>());
    int loaded = 0;
    // The handler has to be in place before the first load completes. An advert that finished
    // earlier would not be counted, and loaded would never reach 2.
    manager->OnAnAdLoaded.Add(this, [&] { ++loaded; });
    ASSERT_TRUE(Until([&] { return loaded == 2; }));
    EXPECT_EQ(consent->updateCalls, 1);
    EXPECT_EQ(consent->formCalls, 1);
    EXPECT_EQ(adverts->initializeCalls, 1);
    EXPECT_EQ(analytics->initializeCalls, 1);
    // An ASSERT, because the lines below index into loads and must not run on a shorter list.
    ASSERT_EQ(adverts->loads.size(), 2u);
    EXPECT_EQ(adverts->loads[0].unitId, "unit/SkipLevelRewardedUnit");
    EXPECT_EQ(adverts->loads[1].unitId, "unit/SkinRedeemRewardedUnit");
    EXPECT_EQ(adverts->loads[0].keywords, (std::set<std::string>{"drawing", "racing"}));
    EXPECT_TRUE(manager->IsRewardedAdAvailableOfType<SkipLevelRewardedUnit>());
    EXPECT_TRUE(manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>());
    // The unit is absent from the content given to Build, so the query answers false and also
    // reports the miss. A plain "not loaded" answer for a registered unit is a different case,
    // checked at the end of this test.
    EXPECT_FALSE(manager->IsRewardedAdAvailableOfType<CoinCaseOpenWithAdRewardedUnit>());
    EXPECT_EQ(LogLines(LogLevel::Info, NotFoundText("CoinCaseOpenWithAdRewardedUnit")), 1);
    EXPECT_EQ(
        analytics->Count(AnalyticsSeverity::Error, NotFoundText("CoinCaseOpenWithAdRewardedUnit")),
        1);
    // An advert the network says cannot be shown now is not offered.
    LoadedAd<SkipLevelRewardedUnit>()->showable = false;
    // The advert is still held by its unit here. Availability therefore depends on the advert's
    // own answer at the moment of the query, not just on a finished load.
    EXPECT_FALSE(manager->IsRewardedAdAvailableOfType<SkipLevelRewardedUnit>());
}

// Four ways in which the start stops before the advert service is initialised. In each of them the
// manager still exists and answers queries, but its unit was never registered, so the query gives
// the "not found" text.
TEST_F(AdManagerTest, WithoutConsentOrDisabledNoAdvertIsOffered) {
    // One way of being without adverts, with the number of consent updates and Error log lines it
    // should cause. A failed update or a failed form logs one error; a refusal or a disabled
    // manager is a normal outcome and logs none.
    struct Case {
        const char* name;
        bool enabled = true;
        bool updateFails = false;
        bool formFails = false;
        bool refused = false;
        int updateCalls = 1;
        int errorLines = 0;
    };
    const Case cases[] = {
        {"disabled", false, false, false, false, 0, 0},
        {"update error", true, true, false, false, 1, 1},
        {"form error", true, false, true, false, 1, 1},
        {"refused", true, false, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass needs fresh fixture state, since the counts of 1 further down would otherwise
        // add up from case to case. The calls stay paired: this TearDown closes the SetUp before
        // it, and the framework's own TearDown closes the last one. The log is cleared afterwards
        // so that errorLines counts this case alone.
        TearDown();
        SetUp();
        log.Clear();
        {
            // A world of its own for each case, destroyed at the end of the block, so that the
            // check after the block can see what the manager does when its world goes.
            engine::World local;
            engine::FrameRunner localRunner(local);
            // The lambda refers to local, while adverts and consent are fixture members that live
            // on after the block. Nothing may post through these two services once the block has
            // ended.
            auto post = [&local](std::function<void()> w) { local.Post(std::move(w)); };
            adverts = std::make_shared<engine::ScriptedAdverts>(post);
            consent = std::make_shared<engine::ScriptedConsent>(post);
            // The scripted services have to be installed before the manager object is built,
            // because the consent flow starts from there.
            engine::SetAdvertService(adverts);
            engine::SetConsentService(consent);
            if (c.updateFails) consent->updateError = engine::FormError{7, "no network"};
            if (c.formFails) consent->formError = engine::FormError{8, "form broke"};
            consent->canRequestAds = !c.refused;
            AdsContent content = Content<SkipLevelRewardedUnit>();
            content.isEnabled = c.enabled;
            BuildAdManagerObject(local, content);
            // Gives the flow time to run as far as it will. Without these frames the zero counts
            // below would prove nothing.
            localRunner.Advance(10);
            EXPECT_EQ(consent->updateCalls, c.updateCalls);
            EXPECT_EQ(adverts->initializeCalls, 0);
            EXPECT_TRUE(adverts->loads.empty());
            EXPECT_EQ(log.Count(LogLevel::Error), c.errorLines);
            ASSERT_NE(TavlinAdManager::Instance, nullptr);
            // Takes the type as a runtime value, where the other tests name it as a template
            // argument. The missing unit is reported in the same way.
            EXPECT_FALSE(TavlinAdManager::Instance->IsRewardedAdAvailableOfType(
                typeid(SkipLevelRewardedUnit)));
            EXPECT_EQ(LogLines(LogLevel::Info, NotFoundText("SkipLevelRewardedUnit")), 1);
            EXPECT_EQ(
                analytics->Count(AnalyticsSeverity::Error, NotFoundText("SkipLevelRewardedUnit")),
                1);
        }
        // The manager clears the static pointer when it is destroyed with its world. A pointer
        // left behind would make the next case's manager look like a second one.
        EXPECT_EQ(TavlinAdManager::Instance, nullptr);
    }
}

// Follows four loads of one unit: failed with keywords, failed without, succeeded without, then
// failed with keywords again. The keywords are dropped after a failure and come back after a
// success, and the failure text names the mode of the request that failed.
TEST_F(AdManagerTest, FailedLoadsRetryWithoutKeywordsUntilOneSucceeds) {
    const AdError noFill{3, "No fill"};
    // One entry answers one load, in order; nullopt stands for a load that succeeds.
    adverts->loadResults = {noFill, noFill, std::nullopt, noFill};
    Build(Content<SkinRedeemRewardedUnit>());
    ASSERT_TRUE(Until([&] { return adverts->loads.size() == 1; }));
    // The wait above ends when the request is made, not when it is answered. These frames let the
    // failure arrive.
    runner.Advance(2);
    const std::string unit = "SkinRedeemRewardedUnit";
    const std::string with = kPrefix + " Rewarded ad " + unit + " failed to load with keywords ";
    const std::string without =
        kPrefix + " Rewarded ad " + unit + " failed to load without keywords ";
    EXPECT_EQ(LogLines(LogLevel::Error,
                       kPrefix + " Rewarded ad failed to load an ad with error : No fill (code 3)"),
              1);
    EXPECT_EQ(analytics->Count(AnalyticsSeverity::Info, with + "No fill (code 3)"), 1);

    // The retry waits 10 s of game time and leaves the keywords out.
    runner.AdvanceSeconds(9.8);
    EXPECT_EQ(adverts->loads.size(), 1u);
    // The 9.8 s above stop just short of the wait, and the small limit here bounds it from the
    // other side: a retry that came much too late would fail the test as well.
    ASSERT_TRUE(Until([&] { return adverts->loads.size() == 2; }, 30));
    EXPECT_TRUE(adverts->loads[1].keywords.empty());
    runner.Advance(2);
    // The text follows the request that failed. This one was sent without keywords, so it is
    // counted under the other wording.
    EXPECT_EQ(analytics->Count(AnalyticsSeverity::Info, without + "No fill (code 3)"), 1);

    // The third load succeeds, still without keywords.
    ASSERT_TRUE(Until([&] { return LoadedAd<SkinRedeemRewardedUnit>() != nullptr; }, 700));
    EXPECT_EQ(adverts->loads.size(), 3u);
    EXPECT_TRUE(adverts->loads[2].keywords.empty());

    // After a success the next request carries keywords again, and its failure says so.
    engine::ScriptedRewardedAd* ad = LoadedAd<SkinRedeemRewardedUnit>();
    // The advert is closed without a reward being earned. Closing is enough to make the unit
    // request its next advert.
    manager->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
    ad->Close();
    ASSERT_TRUE(Until([&] { return adverts->loads.size() == 4; }));
    EXPECT_EQ(adverts->loads[3].keywords, (std::set<std::string>{"drawing", "racing"}));
    runner.Advance(2);
    // The two are the first and the fourth load. The second load failed under the "without
    // keywords" text, and the third succeeded.
    EXPECT_EQ(analytics->Count(AnalyticsSeverity::Info, with + "No fill (code 3)"), 2);
}

TEST_F(AdManagerTest, FailureTextsWithoutKeywordsOrErrorObject) {
    // No keywords at all: the first failure still says "with keywords ". A load answered with
    // neither an advert nor an error gives the texts with nothing after them.
    adverts->nextLoadGivesNothing = true;
    Build(Content<CoinCaseOpenWithAdRewardedUnit>({}));
    // Waits for the failure report rather than for the request, because the texts exist only after
    // the empty answer has been handled.
    ASSERT_TRUE(Until([&] { return !analytics->events.empty(); }));
    EXPECT_EQ(analytics->Count(
                  AnalyticsSeverity::Info,
                  kPrefix + " Rewarded ad CoinCaseOpenWithAdRewardedUnit failed to load with "
                            "keywords "),
              1);
    EXPECT_EQ(
        LogLines(LogLevel::Error, kPrefix + " Rewarded ad failed to load an ad with error : "), 1);
}

// The retry wait is measured in scaled game time and belongs to an object that outlives a scene
// change. If either changed, a retry would come during a pause or be lost with the scene.
TEST_F(AdManagerTest, RetryStandsStillWhileTheGameIsFrozenAndSurvivesSceneLoads) {
    world.SetScenes({{"Loading", [](engine::World&) {}}, {"Level", [](engine::World&) {}}});
    // Only the first load is scripted to fail; the retry at the end of the test finds the list
    // used up and succeeds.
    adverts->loadResults = {AdError{3, "No fill"}};
    Build(Content<SkipLevelRewardedUnit>());
    ASSERT_TRUE(Until([&] { return !analytics->events.empty(); }));
    engine::Time::SetTimeScale(0.0f);
    // Three times the retry wait passes here, but at time scale 0 none of it counts.
    runner.AdvanceSeconds(30.0);
    EXPECT_EQ(adverts->loads.size(), 1u) << "no retry while the time scale is 0";
    world.LoadScene(1);
    runner.Advance(1);
    engine::Time::SetTimeScale(1.0f);
    // The wait resumes where it stood instead of being already over: after 9.5 s of running time
    // there is still one request, and the second follows shortly after.
    runner.AdvanceSeconds(9.5);
    EXPECT_EQ(adverts->loads.size(), 1u);
    ASSERT_TRUE(Until([&] { return adverts->loads.size() == 2; }, 60));
    ASSERT_TRUE(Until([&] { return LoadedAd<SkipLevelRewardedUnit>() != nullptr; }));
}

// A reward passes through two steps: earning it stores a pending Reward, and the next resume of
// the app runs and clears it. The test checks the balance and the granted event before, between
// and after these steps, so that neither an early nor a double payout goes unnoticed.
TEST_F(AdManagerTest, RewardRunsOnceOnTheFirstResumeAfterItWasEarned) {
    Build(Content<SkinRedeemRewardedUnit>());
    ASSERT_TRUE(Until([&] { return LoadedAd<SkinRedeemRewardedUnit>() != nullptr; }));
    data->liveSaveData.playerCoins = 40;
    std::vector<float> coinEvents;
    int granted = 0;
    data->OnPlayerCoinsUpdated.Add(this, [&](float v) { coinEvents.push_back(v); });
    manager->OnRewardGranted.Add(this, [&] { ++granted; });

    // Resuming with nothing pending does nothing.
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    runner.Advance(1);
    EXPECT_EQ(granted, 0);

    engine::ScriptedRewardedAd* shown = LoadedAd<SkinRedeemRewardedUnit>();
    // Shared ownership keeps the advert alive after the manager has let go of it, so destroyed()
    // and shows() can still be read at the end.
    std::shared_ptr<engine::ScriptedRewardedAd> keep = adverts->LatestAd(shown->unitId());
    ASSERT_TRUE(manager->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>());
    manager->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
    EXPECT_EQ(adverts->Showing(), shown);
    shown->EarnReward();
    runner.Advance(3);
    EXPECT_TRUE(manager->Reward) << "the reward waits for the app to come back";
    EXPECT_EQ(data->PlayerCoins(), 40.0f);
    EXPECT_EQ(granted, 0);

    // No SetAppPaused call is needed here: closing the advert brings the app back, and that resume
    // runs the pending reward.
    shown->Close();
    runner.Advance(1);
    // 40 coins at the start plus 250 from the reward make 290. The event carries the new balance,
    // not the 250 that were added.
    EXPECT_EQ(data->PlayerCoins(), 290.0f);
    EXPECT_EQ(coinEvents, std::vector<float>{290.0f});
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(manager->Reward);

    // A second resume runs nothing.
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    runner.Advance(2);
    EXPECT_EQ(data->PlayerCoins(), 290.0f);
    EXPECT_EQ(granted, 1);

    // The closed advert was released and a new one loaded; the old one is not shown again.
    EXPECT_TRUE(keep->destroyed());
    ASSERT_TRUE(Until([&] { return LoadedAd<SkinRedeemRewardedUnit>() != nullptr; }));
    // Comparing addresses is meaningful only because keep still holds the old advert; otherwise
    // the new one could have been created at the same address.
    EXPECT_NE(LoadedAd<SkinRedeemRewardedUnit>(), keep.get());
    EXPECT_EQ(keep->shows(), 1);
}

// Both ways of losing a reward run on the same unit, one after the other. Each must leave nothing
// pending and cause exactly one new load, which supplies the advert for the next pass.
TEST_F(AdManagerTest, ClosingEarlyOrFailingToShowLeavesNoRewardAndLoadsAgain) {
    Build(Content<CoinCaseOpenWithAdRewardedUnit>());
    for (bool failToShow : {false, true}) {
        SCOPED_TRACE(failToShow ? "failed to show" : "closed early");
        ASSERT_TRUE(Until([&] { return LoadedAd<CoinCaseOpenWithAdRewardedUnit>() != nullptr; }));
        // Taken once an advert is ready and before it is shown, so the difference below is the
        // reload caused by this pass alone.
        const size_t loadsBefore = adverts->loads.size();
        engine::ScriptedRewardedAd* ad = LoadedAd<CoinCaseOpenWithAdRewardedUnit>();
        manager->ShowRewardedAdOfType<CoinCaseOpenWithAdRewardedUnit>();
        if (failToShow) {
            ad->FailToShow();
        } else {
            ad->Close();
        }
        runner.Advance(3);
        EXPECT_FALSE(manager->Reward);
        EXPECT_FALSE(data->sessionData.isCoinCaseAvailableAfterAd);
        EXPECT_EQ(adverts->loads.size(), loadsBefore + 1);
    }
    // Watched to the end, the coin case may open again.
    ASSERT_TRUE(Until([&] { return LoadedAd<CoinCaseOpenWithAdRewardedUnit>() != nullptr; }));
    engine::ScriptedRewardedAd* ad = LoadedAd<CoinCaseOpenWithAdRewardedUnit>();
    manager->ShowRewardedAdOfType<CoinCaseOpenWithAdRewardedUnit>();
    ad->EarnReward();
    ad->Close();
    runner.Advance(2);
    EXPECT_TRUE(data->sessionData.isCoinCaseAvailableAfterAd);
}

// The first manager and the first unit of a class win; later ones are turned away without
// disturbing them.
TEST_F(AdManagerTest, ASecondManagerRemovesItselfAndASecondUnitOfAClassIsNotRegistered) {
    AdsContent content =
        Content<SkinRedeemRewardedUnit, SkinRedeemRewardedUnit, CoinCaseOpenWithAdRewardedUnit>();
    Build(content);
    TavlinAdManager* first = manager;
    // The Ref turns false once its object is destroyed, which is how the test later sees that the
    // second manager removed its whole object and not just the component.
    engine::Ref<engine::GameObject> second(BuildAdManagerObject(world, content));
    // The content lists three units, two of them of one class, so two loads are expected. A second
    // manager that went on to start would add more.
    ASSERT_TRUE(Until([&] { return adverts->loads.size() == 2; }));
    runner.Advance(3);
    EXPECT_EQ(TavlinAdManager::Instance, first);
    EXPECT_EQ(world.FindObjectsOfType<TavlinAdManager>().size(), 1u);
    EXPECT_FALSE(second) << "the second manager's object went";
    EXPECT_EQ(consent->updateCalls, 1);
    // The duplicate unit is skipped with a warning; the unit after it still works.
    EXPECT_EQ(adverts->loads.size(), 2u);
    EXPECT_EQ(adverts->loads[1].unitId, "unit/CoinCaseOpenWithAdRewardedUnit");
    // The registered unit is the first of the two in the list. Registering the duplicate over it
    // would make this the second pointer.
    EXPECT_EQ(manager->RegisteredUnit(typeid(SkinRedeemRewardedUnit)),
              content.rewardedAdUnits[0].get());
    // The duplicate unit accounts for the one warning, so the second manager goes without adding
    // another.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AdManagerTest, PrivacyButtonShowsOnlyWhenRequiredAndReportsFormErrors) {
    using S = engine::PrivacyOptionsRequirementStatus;
    for (S status : {S::Unknown, S::NotRequired, S::Required}) {
        SCOPED_TRACE(engine::ToString(status));
        consent->privacyStatus = status;
        engine::GameObject* panel = world.CreateObject("privacy");
        engine::GameObject* button = world.CreateObject("button", &panel->transform());
        // The panel is inactive while the component is added, so the controller has its
        // signInButton before activation makes it read the status. Activating first would evaluate
        // an empty reference.
        panel->SetActive(false);
        auto* controller = panel->AddComponent<UIConsentController>();
        controller->signInButton.Reset(button);
        panel->SetActive(true);
        EXPECT_EQ(button->activeSelf(), status == S::Required);
        world.Destroy(panel);
        // The frame lets the destruction take effect before the next status builds a new panel.
        runner.Advance(1);
    }
    // This controller has no button assigned; opening the form does not depend on one.
    engine::GameObject* holder = world.CreateObject("privacy");
    auto* controller = holder->AddComponent<UIConsentController>();
    controller->OnPrivacyButton();
    runner.Advance(1);
    EXPECT_EQ(consent->privacyFormCalls, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    consent->privacyFormError = engine::FormError{2, "the form is gone"};
    controller->OnPrivacyButton();
    runner.Advance(1);
    // The logged line carries the form error's message and leaves out its code, 2.
    EXPECT_EQ(
        LogLines(LogLevel::Error,
                 kPrefix + " Error showing privacy options form with error: the form is gone"),
        1);
}

// Checks the real content first, then the two levels of damage: a broken document or a field of
// the wrong type fails the whole parse, while a bad entry in the list costs a warning and the rest
// is kept.
TEST(AdsContentTest, TheGamesContentAndDamagedContent) {
    AdsContent game = LoadAdsContent();
    EXPECT_TRUE(game.isEnabled);
    ASSERT_EQ(game.rewardedAdUnits.size(), 4u);
    std::vector<std::string> kinds;
    for (const auto& u : game.rewardedAdUnits) {
        kinds.push_back(u->ClassName());
        EXPECT_FALSE(u->unitId.empty());
        EXPECT_FALSE(u->keywords.empty());
    }
    // The order is checked as well as the set, since units are registered and loaded in list
    // order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"EndLevelBonusRewardedUnit", "SkipLevelRewardedUnit",
                                               "CoinCaseOpenWithAdRewardedUnit",
                                               "SkinRedeemRewardedUnit"}));

    struct Case {
        const char* json;
        bool ok;
        size_t units;
        size_t warnings;
    };
    // The last row gives four warnings: the keyword 3 is not a string, NoSuchUnit is unknown, the
    // third entry has no unitId, and 7 is not an object. The first unit survives the loss of its
    // bad keyword, so one unit remains. The row before it shows that a missing list is no error.
    const Case cases[] = {
        {"{", false, 0, 0},
        {"[]", false, 0, 0},
        {R"({"isEnabled": "yes"})", false, 0, 0},
        {R"({"rewardedAdUnits": {}})", false, 0, 0},
        {R"({"isEnabled": false})", true, 0, 0},
        {R"({"rewardedAdUnits": [
            {"kind": "SkipLevelRewardedUnit", "unitId": "a", "keywords": ["x", 3]},
            {"kind": "NoSuchUnit", "unitId": "b"},
            {"kind": "SkinRedeemRewardedUnit"},
            7]})",
         true, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AdsContent out;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_EQ(ParseAdsContent(c.json, out, &error, &warnings), c.ok);
        // The error text is filled exactly when parsing fails; warnings alone leave it empty.
        EXPECT_EQ(error.empty(), c.ok);
        EXPECT_EQ(out.rewardedAdUnits.size(), c.units);
        EXPECT_EQ(warnings.size(), c.warnings);
    }
}

TEST_F(AdManagerTest, NoAdsForTheRunOverridesTheContent) {
    // Has to be set before Build, since the manager decides during its start whether to ask for
    // consent at all. The content itself is enabled here, so the manager's false isEnabled comes
    // from this switch.
    SetAdvertsDisabledForRun(true);
    Build(Content<SkinRedeemRewardedUnit>());
    runner.Advance(10);
    EXPECT_FALSE(manager->isEnabled);
    EXPECT_EQ(consent->updateCalls, 0);
    EXPECT_TRUE(adverts->loads.empty());
}

}  // namespace
