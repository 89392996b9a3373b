/*
 * Sets up the world that tests of the cases run in, in two layers. The first makes a hand-moved
 * clock the current local clock, adds the UI system and reads the authored content when Cases() is
 * first called. The second builds the case screen from that content and keeps the returned
 * objects, which the panel helpers then reach through. BuildScreen() has to run before any panel
 * is opened, and Cases() before OneSkin(), which looks its skin up in the item table that Cases()
 * fills.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "engine/time/LocalClock.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/content/CaseContent.h"
#include "game/content/ContentLoader.h"
#include "tests/game/ads_fixture.h"

// The game frame with adverts (see AdsFixture), the canvas pass, a local clock that tests set,
// and the authored content's catalogue and cases.
class CasesFixture : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // The current clock is global and shares this object, so moving `clock` in a test moves
        // the time the game code reads. TearDown() clears it, or the next test would start on this
        // one's time.
        engine::LocalClock::SetCurrent(clock);
        world.AddSystem(&ui);
    }
    void TearDown() override {
        engine::LocalClock::SetCurrent(nullptr);
        AdsFixture::TearDown();
    }

    // The authored catalogue and cases (content/items.json, content/cases.json).
    const CasesContent& Cases() {
        // The catalogue is parsed first because the cases are resolved against its item table.
        // Later calls return the same object, so references to it hold for the whole test.
        if (!cases) {
            const auto folder = ContentFolder();
            items = ParseItems(ReadContentFile(folder / "items.json", "items.json"), "items.json");
            cases = std::make_unique<CasesContent>(LoadCasesContent(folder, *items.itemTable));
        }
        return *cases;
    }

    // 2026-12-24 12:00 local.
    static constexpr std::int64_t kNoon = 639'337'104'000'000'000;
    // Stands still until a test advances it, apart from the frames the runner plays. A countdown
    // test has to advance both.
    std::shared_ptr<engine::ManualLocalClock> clock =
        std::make_shared<engine::ManualLocalClock>(kNoon);
    engine::UiSystem ui;
    ItemsContent items;
    std::unique_ptr<CasesContent> cases;
};

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/cases/BlueCaseController.h"
#include "game/cases/CaseOpeningScreenUI.h"
#include "game/cases/CaseSkinItem.h"
#include "game/cases/CoinCaseController.h"
#include "game/cases/CoinCaseItem.h"
#include "game/cases/CaseItemCard.h"
#include "game/cases/CaseScreen.h"
#include "game/uikit/UiKit.h"
#include "game/data/ItemTable.h"

// The case screen as the level builds it, with both advert kinds loaded.
class CaseScreenFixture : public CasesFixture {
  protected:
    using CoinCaseController = Orvanth::CaseOpeningToolkit::Demo::CoinCaseController;
    using BlueCaseController = Orvanth::CaseOpeningToolkit::Demo::BlueCaseController;
    using CaseConfig = Orvanth::CaseOpeningToolkit::CaseConfig;

    void BuildScreen() {
        Build(Content<CoinCaseOpenWithAdRewardedUnit, SkinRedeemRewardedUnit>());
        // A failed ASSERT leaves only this function, before the screen is built, so `objects` and
        // the two controller pointers stay unset.
        ASSERT_TRUE(Until([&] {
            return LoadedAd<CoinCaseOpenWithAdRewardedUnit>() && LoadedAd<SkinRedeemRewardedUnit>();
        }));
        // Must come before the build below, which takes the item table that this call fills.
        const CasesContent& content = Cases();
        engine::GameObject* canvas =
            uikit::MakeCanvas(world, "Screens Canvas", uikit::kScreensSortOrder);
        objects = BuildCaseScreen(world, canvas->transform(), content, items.itemTable.get());
        coinCase = objects.coinCase;
        skinCase = objects.skinCase;
    }

    // Opens the screen on a case's panel.
    void OpenPanel(engine::GameObject* panel) {
        // Swaps the panels directly, without the card's button or its conditions. The other case's
        // panel isn't touched here, so a test going from one to the other hides the first itself.
        objects.screen->OpenThis();
        objects.screen->caseSelectionPanel->SetActive(false);
        panel->SetActive(true);
        runner.Advance(1);
    }
    void OpenCoinPanel() { OpenPanel(objects.screen->coinOpenPanel.Get()); }
    void OpenSkinPanel() { OpenPanel(objects.screen->blueCaseOpenPanel.Get()); }

    // A coin case that always pays `amount`.
    static std::shared_ptr<CaseConfig> OnePile(std::int32_t amount) {
        auto config = std::make_shared<CaseConfig>();
        auto pile = std::make_shared<Orvanth::CaseOpeningToolkit::Demo::CoinCaseItem>();
        pile->coinAmount = amount;
        pile->itemTemplate = MakeCaseItemCardTemplate(pile, CaseCardTier::Common);
        // The same pile is filler and prize, and its group holds the only weight, so every draw
        // lands on it.
        config->fillerItems = {pile};
        config->probabilityGroups.push_back({{pile}, 10, 0.0f, {}, 0});
        return config;
    }
    // A skin case that always gives the skin `id`, sold for `value`.
    std::shared_ptr<CaseConfig> OneSkin(std::int64_t id, std::int32_t value, std::int32_t price) {
        // The id must be in the catalogue: the lookup's result is used unchecked. OneSkin(1002,
        // 40, 100) costs 100 to open and holds a skin worth 40.
        auto config = std::make_shared<CaseConfig>();
        auto skin = std::make_shared<Orvanth::CaseOpeningToolkit::Demo::CaseSkinItem>();
        skin->itemId = id;
        skin->itemName = items.itemTable->GetItemById(id)->itemName;
        skin->itemValue = value;
        skin->itemIcon = SkinIcon(*items.itemTable->GetItemById(id));
        skin->itemTemplate = MakeCaseItemCardTemplate(skin, CaseCardTier::Rare);
        config->casePrice = price;
        config->fillerItems = {skin};
        config->probabilityGroups.push_back({{skin}, 10, 0.0f, {}, 0});
        return config;
    }

    // The record in the save file now (nothing when there is none).
    std::optional<GameData> Saved() const {
        // Reads the file afresh instead of the live record, so a test sees what was really
        // written.
        std::ifstream in(data->SaveFilePath(), std::ios::binary);
        if (!in) return std::nullopt;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        return data->ByteArrayToClass(bytes);
    }

    static constexpr std::int64_t kMinute = engine::LocalClock::kTicksPerMinute;
    static constexpr std::int64_t kSecond = engine::LocalClock::kTicksPerSecond;

    // Filled by BuildScreen(), as are the two controllers, which are null until then.
    CaseScreenObjects objects;
    CoinCaseController* coinCase = nullptr;
    BlueCaseController* skinCase = nullptr;
};
