#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/ScriptedAdverts.h"
#include "engine/services/ScriptedAnalytics.h"
#include "engine/services/ScriptedConsent.h"
#include "engine/services/ScriptedGameServices.h"
#include "game/ads/AdsContent.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/level/LoadingScene.h"
#include "tests/platform/TempFolder.h"

// A game frame with the ad manager on scripted advert, consent and analytics services, a data
// folder of its own and not signed in to game services. Scenes are empty stand-ins unless a
// test sets its own.
class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataFolder(tmp.path());
        auto post = [this](std::function<void()> work) { world.Post(std::move(work)); };
        adverts = std::make_shared<engine::ScriptedAdverts>(
            post, [this](bool paused) { world.SetAppPaused(paused); });
        consent = std::make_shared<engine::ScriptedConsent>(post);
        analytics = std::make_shared<engine::ScriptedAnalytics>();
        engine::SetAdvertService(adverts);
        engine::SetConsentService(consent);
        engine::SetAnalyticsService(analytics);
        gameServices = std::make_shared<engine::ScriptedGameServices>(post);
    }

    void TearDown() override {
        engine::SetAdvertService(nullptr);
        engine::SetConsentService(nullptr);
        engine::SetAnalyticsService(nullptr);
        engine::SetDataFolder({});
        SetAdvertsDisabledForRun(false);
    }

    // The game manager's object (with the player's data) and the ad manager's, set up from
    // `content`.
    void Build(const AdsContent& content) {
        BuildGameManagerObject(world);
        ASSERT_NE(GameManager::Instance, nullptr);
        data = GameManager::Instance->PersistentData.Get();
        ASSERT_NE(data, nullptr);
        data->googleSavedGames->gameServices = gameServices;
        BuildAdManagerObject(world, content);
        manager = TavlinAdManager::Instance;
        ASSERT_NE(manager, nullptr);
    }

    // A content with one unit of each kind given, in order.
    template <typename... Units>
    static AdsContent Content(std::vector<std::string> keywords = {"racing", "drawing"}) {
        AdsContent c;
        c.isEnabled = true;
        (AddUnit<Units>(c, keywords), ...);
        return c;
    }
    template <typename Unit>
    static void AddUnit(AdsContent& c, const std::vector<std::string>& keywords) {
        auto unit = std::make_shared<Unit>();
        unit->unitId = "unit/" + unit->ClassName();
        unit->keywords = keywords;
        c.rewardedAdUnits.push_back(std::move(unit));
    }

    // Frames until the condition holds (at most `frames`).
    bool Until(const std::function<bool()>& condition, int frames = 30) {
        return runner.RunUntil(condition, frames);
    }

    // The advert a unit holds now, as the scripted network made it.
    template <typename Unit>
    engine::ScriptedRewardedAd* LoadedAd() {
        TavlinRewardedAdUnit* unit = manager->RegisteredUnit(typeid(Unit));
        if (unit == nullptr || !unit->LoadedRewardedAd()) return nullptr;
        return static_cast<engine::ScriptedRewardedAd*>(unit->LoadedRewardedAd().get());
    }

    // Lines of the log with exactly this text.
    int LogLines(engine::LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines())
            n += line.level == level && line.text == text;
        return n;
    }

    TempFolder tmp;
    engine::LogCapture log;
    // The services outlive the world, as they do in the program.
    std::shared_ptr<engine::ScriptedAdverts> adverts;
    std::shared_ptr<engine::ScriptedConsent> consent;
    std::shared_ptr<engine::ScriptedAnalytics> analytics;
    std::shared_ptr<engine::ScriptedGameServices> gameServices;
    engine::World world;
    engine::FrameRunner runner{world};
    PersistentData* data = nullptr;
    TavlinAdManager* manager = nullptr;
};
