#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/World.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopConsent.h"
#include "engine/services/ScriptedAnalytics.h"
#include "game/level/HeadlessRace.h"
#include "tests/platform/TempFolder.h"

// A level raced headless on the desktop's own advert network and consent form (the player has
// answered: no personalised adverts), with scripted analytics. The services answer on the
// running world's main loop.
class DesktopRaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto post = [](std::function<void()> work) {
            engine::World::Current().Post(std::move(work));
        };
        WriteFileText(tmp / "consent.json", R"({"personalisedAds": false})");
        consent = std::make_shared<engine::DesktopConsent>(
            engine::DesktopConsent::Options{tmp / "consent.json", post});
        engine::DesktopAdverts::Options o;
        o.post = post;
        o.setAppPaused = [](bool paused) { engine::World::Current().SetAppPaused(paused); };
        o.clock = [] { return engine::World::Current().clock().unscaledTime; };
        o.failures = engine::DesktopAdFailures{};
        adverts = std::make_shared<engine::DesktopAdverts>(o);
        engine::SetAdvertService(adverts);
        engine::SetConsentService(consent);
        engine::SetAnalyticsService(std::make_shared<engine::ScriptedAnalytics>());
    }
    void TearDown() override {
        engine::SetAdvertService(nullptr);
        engine::SetConsentService(nullptr);
        engine::SetAnalyticsService(nullptr);
    }

    // Frames (of 1/60 s) until the condition holds, at most `frames`.
    static bool StepUntil(HeadlessRace& race, const std::function<bool()>& condition, int frames) {
        for (int i = 0; i < frames && !condition(); ++i)
            race.StepFrame();
        return condition();
    }

    TempFolder tmp;
    std::shared_ptr<engine::DesktopAdverts> adverts;
    std::shared_ptr<engine::DesktopConsent> consent;
};
