// The desktop advert network, consent dialog and analytics file.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopAnalytics.h"
#include "engine/services/DesktopConsent.h"
#include "tests/engine/QueuedMainLoop.h"
#include "tests/platform/TempFolder.h"

namespace {

using namespace engine;

// Runs the advert network against a hand-moved clock. `now` is read through the injected clock and
// work posted to `loop` waits until it is drained, so loads of one second and rewards of five are
// tested without real waiting.
class DesktopAdvertsTest : public ::testing::Test {
  protected:
    // The lambdas capture the fixture, so the network reads the live `now` and writes into
    // `pauses`. The returned object must therefore not outlive the fixture.
    DesktopAdverts Make(DesktopAdFailures failures = {}) {
        DesktopAdverts::Options o;
        o.post = loop.Post();
        o.setAppPaused = [this](bool p) { pauses.push_back(p); };
        o.clock = [this] { return now; };
        o.loadSeconds = 1.0;
        o.rewardSeconds = 5.0;
        o.failures = failures;
        return DesktopAdverts(std::move(o));
    }
    // Moves the clock on and lets the network and the main loop catch up.
    void Pass(DesktopAdverts& ads, double seconds) {
        // The order matters: `Update` has to see the new time, and the drain comes last so that
        // callbacks posted during the update have run when this returns.
        now += seconds;
        ads.Update();
        loop.Drain();
    }
    struct Loaded {
        std::shared_ptr<RewardedAd> ad;
        std::optional<AdError> error;
        // Tells "no answer yet" from an answer. Before the callback runs, `ad` and `error` are
        // both empty too, so they cannot show it by themselves.
        bool answered = false;
    };
    void Load(DesktopAdverts& ads, Loaded& into, std::set<std::string> keywords = {}) {
        ads.LoadRewardedAd("unit", AdRequest{std::move(keywords)},
                           [&into](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
                               // Writes through a reference kept until the load finishes, so the
                               // caller's `Loaded` must still be alive when the loop is drained.
                               into = {std::move(ad), std::move(e), true};
                           });
    }

    MainLoop loop;
    double now = 100.0;
    // Pause changes in the order they were asked for: true when an advert goes up, false when it
    // is closed.
    std::vector<bool> pauses;
};

TEST_F(DesktopAdvertsTest, LoadsTakeAMomentAndAnswerOnTheMainLoop) {
    DesktopAdverts ads = Make();
    Loaded got;
    Load(ads, got);
    // Half of the one-second load time. The next step brings the total to 1.1 s, which is past it.
    Pass(ads, 0.5);
    EXPECT_FALSE(got.answered);
    Pass(ads, 0.6);
    ASSERT_TRUE(got.answered);
    ASSERT_TRUE(got.ad);
    EXPECT_FALSE(got.error);
    EXPECT_TRUE(got.ad->CanShowAd());
}

TEST_F(DesktopAdvertsTest, FailureSettings) {
    struct Case {
        const char* text;
        bool parses;
        std::vector<std::pair<bool, bool>> loads;  // (with keywords, fails)
    };
    // A number fails that many loads from the start, with or without keywords: "2" fails two and
    // lets the third through. "keywords" looks at the request instead, so its second load succeeds
    // between two failures.
    const Case cases[] = {
        {"", true, {{true, false}, {false, false}}},
        {"none", true, {{true, false}}},
        {"2", true, {{true, true}, {false, true}, {true, false}}},
        {"always", true, {{true, true}, {false, true}, {false, true}}},
        {"keywords", true, {{true, true}, {false, false}, {true, true}}},
        {"-1", false, {}},
        {"often", false, {}},
        {"3x", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = DesktopAdFailures::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (!parsed) continue;
        // A new network for each setting, so that loads counted under one case do not use up the
        // failures of the next.
        DesktopAdverts ads = Make(*parsed);
        for (size_t i = 0; i < c.loads.size(); ++i) {
            Loaded got;
            std::set<std::string> keywords;
            if (c.loads[i].first) keywords = {"racing"};
            Load(ads, got, keywords);
            // Exactly the load time, from 100.0 to 101.0, so a load must be complete at the limit
            // and not just after it.
            Pass(ads, 1.0);
            ASSERT_TRUE(got.answered) << "load " << i;
            // An answer carries either an advert or an error. Both are checked against the same
            // flag, so getting both or neither fails the case.
            EXPECT_EQ(!got.ad, c.loads[i].second) << "load " << i;
            EXPECT_EQ(got.error.has_value(), c.loads[i].second) << "load " << i;
            if (got.error) {
                EXPECT_NE(got.error->ToString().find("(code 3)"), std::string::npos);
            }
        }
    }
}

TEST_F(DesktopAdvertsTest, WatchedToTheEndEarnsTheRewardThenClosingResumes) {
    DesktopAdverts ads = Make();
    Loaded got;
    Load(ads, got, {"racing", "drawing"});
    Pass(ads, 1.0);
    ASSERT_TRUE(got.ad);
    int earned = 0, closed = 0;
    got.ad->OnAdFullScreenContentClosed.Add(this, [&] { ++closed; });
    got.ad->Show([&](const AdReward&) { ++earned; });
    // Checked before the loop is drained: the pause has to happen inside `Show`, not in a later
    // callback.
    EXPECT_EQ(pauses, std::vector<bool>{true});
    ASSERT_TRUE(ads.Showing());
    EXPECT_EQ(ads.Showing()->keywords, (std::set<std::string>{"drawing", "racing"}));
    EXPECT_FALSE(got.ad->CanShowAd());

    // 4.9 of the 5 seconds leave 0.1, compared with a tolerance because the times are floating
    // point sums. The next 0.2 s carry the countdown past its end.
    Pass(ads, 4.9);
    EXPECT_EQ(earned, 0);
    EXPECT_NEAR(ads.Showing()->secondsLeft, 0.1, 1e-6);
    Pass(ads, 0.2);
    EXPECT_EQ(earned, 1);
    EXPECT_TRUE(ads.Showing()->rewardEarned);
    // The advert stays on the screen after the reward until it is closed, so the countdown is
    // updated again long after its end and must not pay twice.
    Pass(ads, 10.0);
    EXPECT_EQ(earned, 1) << "the reward is earned once";

    ads.Close();
    loop.Drain();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads.Showing());
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    // A shown advert is spent: showing it again fails to show.
    int failed = 0;
    got.ad->OnAdFullScreenContentFailed.Add(this, [&](const AdError&) { ++failed; });
    got.ad->Show([&](const AdReward&) { ++earned; });
    loop.Drain();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(earned, 1);
    // Still the one pause and the one resume from the first showing. A `Show` that fails must not
    // pause the game, since no close would follow to resume it.
    EXPECT_EQ(pauses.size(), 2u);
}

TEST_F(DesktopAdvertsTest, TheCountdownStandsStillWhileTheWindowIsOutOfSight) {
    DesktopAdverts ads = Make();
    Loaded got;
    Load(ads, got);
    Pass(ads, 1.0);
    ASSERT_TRUE(got.ad);
    int earned = 0;
    got.ad->Show([&](const AdReward&) { ++earned; });
    Pass(ads, 2.0);
    ads.SetAppVisible(false);  // minimised
    // Far longer than the whole countdown. Two of five seconds were watched in sight, so 3.0 must
    // remain; after the return, 2.9 s leave 0.1 and the last 0.2 s finish it.
    Pass(ads, 60.0);
    EXPECT_EQ(earned, 0) << "nothing is earned out of sight";
    EXPECT_NEAR(ads.Showing()->secondsLeft, 3.0, 1e-6);
    ads.SetAppVisible(true);  // restored
    Pass(ads, 2.9);
    EXPECT_EQ(earned, 0);
    Pass(ads, 0.2);
    EXPECT_EQ(earned, 1);
}

TEST_F(DesktopAdvertsTest, ClosingEarlyEarnsNothing) {
    DesktopAdverts ads = Make();
    Loaded got;
    Load(ads, got);
    Pass(ads, 1.0);
    ASSERT_TRUE(got.ad);
    int earned = 0, closed = 0;
    got.ad->OnAdFullScreenContentClosed.Add(this, [&] { ++closed; });
    got.ad->Show([&](const AdReward&) { ++earned; });
    Pass(ads, 3.0);
    ads.Close();
    // Three seconds were watched, so ten more would pass the five-second mark if closing did not
    // end the countdown. The drain inside also delivers the closed event.
    Pass(ads, 10.0);
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(DesktopAdvertsTest, DestroyedAdvertsAndASecondAdvertOnTheScreenFailToShow) {
    DesktopAdverts ads = Make();
    Loaded a, b;
    Load(ads, a);
    Load(ads, b);
    // One second completes both loads, so they run side by side from the time they were requested
    // and do not queue behind each other.
    Pass(ads, 1.0);
    ASSERT_TRUE(a.ad && b.ad);
    int failedB = 0;
    b.ad->OnAdFullScreenContentFailed.Add(this, [&](const AdError&) { ++failedB; });
    a.ad->Show([](const AdReward&) {});
    EXPECT_FALSE(b.ad->CanShowAd());
    b.ad->Show([](const AdReward&) {});
    loop.Drain();
    EXPECT_EQ(failedB, 1);
    ads.Close();
    loop.Drain();
    // The failed attempt did not spend this advert: once the other one is closed it can be shown,
    // unlike an advert that has been on the screen.
    EXPECT_TRUE(b.ad->CanShowAd());
    b.ad->Destroy();
    EXPECT_FALSE(b.ad->CanShowAd());
}

// An owner destroys and forgets its advert from inside the closed event; the advert must stay
// alive until the event is over.
TEST_F(DesktopAdvertsTest, OwnerMayDropTheAdvertInsideItsClosedEvent) {
    DesktopAdverts ads = Make();
    Loaded got;
    Load(ads, got);
    Pass(ads, 1.0);
    ASSERT_TRUE(got.ad);
    got.ad->OnAdFullScreenContentClosed.Add(this, [&] {
        got.ad->Destroy();
        got.ad.reset();
    });
    got.ad->Show([](const AdReward&) {});
    ads.Close();
    loop.Drain();
    EXPECT_FALSE(got.ad);
}

class DesktopConsentTest : public ::testing::Test {
  protected:
    // Each call gives a new object on the same file, which is how the tests play a restart of the
    // game.
    DesktopConsent Make() { return DesktopConsent({tmp / "consent.json", loop.Post()}); }

    // Runs the game's start-up flow; returns whether the form was dismissed (`dismissed` also
    // turns true once it is, later).
    bool StartUp(DesktopConsent& c) {
        dismissed = false;
        // The form is requested from inside the first answer, since the two steps must follow each
        // other. The single drain below is expected to carry both through.
        c.RequestConsentInfoUpdate([&](std::optional<FormError> e) {
            EXPECT_FALSE(e);
            c.LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e2) {
                EXPECT_FALSE(e2);
                dismissed = true;
            });
        });
        loop.Drain();
        return dismissed;
    }

    TempFolder tmp;
    MainLoop loop;
    bool dismissed = false;
};

TEST_F(DesktopConsentTest, FirstStartAsksAndTheAnswerIsKept) {
    {
        // The inner scope ends this object before the second start, so what is known afterwards
        // can only come from the file.
        DesktopConsent c = Make();
        EXPECT_FALSE(StartUp(c)) << "the form stays until the player answers";
        EXPECT_EQ(c.dialog(), DesktopConsent::Dialog::Consent);
        EXPECT_FALSE(c.CanRequestAds());
        c.Dismiss();  // the first question cannot be waved away
        EXPECT_TRUE(c.DialogOpen());
        c.Answer(false);
        loop.Drain();
        EXPECT_TRUE(dismissed);
        EXPECT_FALSE(c.DialogOpen());
        // A refusal also allows adverts. What counts is that the question was answered; the answer
        // itself only decides about personalised ones.
        EXPECT_TRUE(c.CanRequestAds());
        EXPECT_EQ(c.GetPrivacyOptionsRequirementStatus(),
                  PrivacyOptionsRequirementStatus::Required);
    }
    auto stored = nlohmann::json::parse(ReadFileBytes(tmp / "consent.json"));
    EXPECT_EQ(stored["personalisedAds"], false);

    // The next start does not ask again.
    DesktopConsent again = Make();
    EXPECT_TRUE(StartUp(again));
    EXPECT_FALSE(again.DialogOpen());
    EXPECT_TRUE(again.CanRequestAds());
    ASSERT_TRUE(again.answer());
    EXPECT_FALSE(again.answer()->personalisedAds);
}

TEST_F(DesktopConsentTest, PrivacyOptionsReopenTheDialog) {
    // With an answer already stored, start-up passes without a form, so the dialog seen below is
    // the one the test opens.
    WriteFileText(tmp / "consent.json", R"({"personalisedAds": false})");
    DesktopConsent c = Make();
    ASSERT_TRUE(StartUp(c));
    int done = 0;
    c.ShowPrivacyOptionsForm([&](std::optional<FormError> e) {
        EXPECT_FALSE(e);
        ++done;
    });
    EXPECT_EQ(c.dialog(), DesktopConsent::Dialog::PrivacyOptions);
    // Asking again while it is open is an error, not a second dialog.
    std::optional<FormError> second;
    c.ShowPrivacyOptionsForm([&](std::optional<FormError> e) { second = e; });
    loop.Drain();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->message.empty());
    // Unlike the first question, this dialog may be waved away, because an answer exists to fall
    // back on. The old refusal is kept and the callback still runs.
    c.Dismiss();
    loop.Drain();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(c.answer()->personalisedAds);

    c.ShowPrivacyOptionsForm([&](std::optional<FormError>) { ++done; });
    c.Answer(true);
    loop.Drain();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(nlohmann::json::parse(ReadFileBytes(tmp / "consent.json"))["personalisedAds"], true);
}

TEST_F(DesktopConsentTest, DamagedAnswerFileIsMovedAsideAndThePlayerAskedAgain) {
    // Three kinds of damage: text that is not JSON, the right key with a value of the wrong type,
    // and valid JSON that is not an object.
    for (const char* text : {"{not json", R"({"personalisedAds": "yes"})", "[]"}) {
        SCOPED_TRACE(text);
        WriteFileText(tmp / "consent.json", text);
        LogCapture log;
        DesktopConsent c = Make();
        EXPECT_FALSE(StartUp(c));
        EXPECT_TRUE(c.DialogOpen());
        EXPECT_FALSE(c.CanRequestAds());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        bool asideKept = false;
        for (const std::string& name : tmp.Files())
            if (name.rfind("consent.json.unreadable-", 0) == 0) asideKept = true;
        EXPECT_TRUE(asideKept);
        c.Answer(true);
        loop.Drain();
        EXPECT_TRUE(c.CanRequestAds());
        // Removes the file set aside in this round, so that the next round has to produce its own.
        // The answer file itself is overwritten at the top of the loop.
        for (const std::string& name : tmp.Files())
            if (name != "consent.json") std::filesystem::remove(tmp / name);
    }
}

TEST(DesktopAnalyticsTest, EventsBecomeJsonLinesAndWaitForTheStart) {
    TempFolder tmp;
    // The test does not create the folder `sub`, so writing the file has to.
    DesktopAnalytics analytics(tmp / "sub" / "analytics.jsonl");
    analytics.SetClock([] { return 1738346645.0; });  // 2025-01-31 18:04:05 UTC
    analytics.NewErrorEvent(AnalyticsSeverity::Error, "before the start");
    EXPECT_FALSE(std::filesystem::exists(analytics.File()));
    analytics.Initialize();
    // The byte 0xFF cannot occur in UTF-8, and JSON text must be valid Unicode. It is read back
    // below as U+FFFD, the bytes EF BF BD, while the quotes survive by escaping.
    analytics.NewErrorEvent(AnalyticsSeverity::Info, "quote \" and \xff byte");
    analytics.Initialize();  // a second start changes nothing

    std::ifstream in(analytics.File());
    std::vector<nlohmann::json> lines;
    // Each line is parsed by itself, so an event spread over several lines would make the parser
    // throw.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["severity"], "error");
    EXPECT_EQ(lines[0]["message"], "before the start");
    EXPECT_EQ(lines[0]["time"], "2025-01-31T18:04:05Z");
    EXPECT_EQ(lines[1]["severity"], "info");
    EXPECT_EQ(lines[1]["message"], "quote \" and \xEF\xBF\xBD byte");
}

TEST(DesktopAnalyticsTest, UnwritableFileWarnsOnceAndGoesOn) {
    TempFolder tmp;
    // A plain file sits where the folder is needed, so the path below it cannot be created. Two
    // events follow, but one warning is expected for both.
    WriteFileText(tmp / "blocker", "a file where the folder should be");
    LogCapture log;
    DesktopAnalytics analytics(tmp / "blocker" / "analytics.jsonl");
    analytics.Initialize();
    analytics.NewErrorEvent(AnalyticsSeverity::Error, "one");
    analytics.NewErrorEvent(AnalyticsSeverity::Error, "two");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
