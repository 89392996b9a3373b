// The upgrade shop and the loadout screen as a level builds them: prices, colours and button
// states, the slider lock, purchases and saving; owned skins as cards in catalogue order, equip
// and unequip of each kind, and the body re-dressed at once.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/TavlinAdManager.h"
#include "game/scenes/ShopScreens.h"
#include "game/scenes/UiKit.h"
#include "game/shop/BodySkin.h"
#include "game/shop/ItemTable.h"
#include "game/shop/LegSkin.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/ModCardBase.h"
#include "game/shop/ModSliderController.h"
#include "game/shop/ModsUI.h"
#include "game/shop/UIItemCard.h"
#include "game/shop/UpgradeConfig.h"
#include "game/walker/DWalkerItemLoadout.h"
#include "tests/game/walker_fixture.h"

namespace {

// A tuning with small round numbers, so that every price is easy to check.
std::shared_ptr<UpgradeConfig> TestUpgrade() {
    auto c = std::make_shared<UpgradeConfig>();
    c->baseSpeed = 100;
    c->speedUpgradeMultiplier = 5;
    c->speedUpgradeMaxLevel = 3;
    c->speedUpgradeBaseCost = 70;
    c->speedUpgradePriceIncreasePerLevel = 30;
    c->baseStability = 50;
    c->stabilityUpgradeMultiplier = 10;
    c->stabilityUpgradeMaxLevel = 4;
    c->stabilityUpgradeBaseCost = 120;
    c->stabilityUpgradePriceIncreasePerLevel = 45;
    return c;
}

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The two cards, told apart by the record fields and tuning they use.
struct CardCase {
    const char* name;
    int index;  // in ModsUI::cards
    const char* title;
    std::int32_t GameData::*level;
    float GameData::*slider;
    std::int32_t base, increase, multiplier, maxLevel;
};
const CardCase kCards[] = {
    {"speed", 0, "Speed LVL.{}", &GameData::speedUpgradeLevel, &GameData::speedSliderValue, 70, 30,
     5, 3},
    {"stability", 1, "STABILITY LVL.{}", &GameData::stabilityUpgradeLevel,
     &GameData::stabilitySliderValue, 120, 45, 10, 4},
};

class ShopTest : public WalkerFixture {
  protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        upgrade = TestUpgrade();
        LoadLevel(1, [this](engine::World& w) {
            engine::GameObject* canvas = uikit::MakeCanvas(w, "Shop Canvas", 10);
            screens = BuildShopScreens(w, canvas->transform(), upgrade, content->items.itemTable);
            player =
                w.Instantiate(MakeWalkerTemplate(content->walker, content->items, content->upgrade),
                              glm::vec3(0, 3, 0))
                    ->GetComponent<DWalker>();
        });
        Frames(2);
    }

    ModCardBase& Card(const CardCase& c) { return *screens.mods->cards[c.index]; }
    engine::Slider& Drag(const CardCase& c) { return *Card(c).modSlider->InteractableSlider(); }
    GameData& record() { return data->liveSaveData; }
    void SetCoins(float coins) { record().playerCoins = coins; }

    // The record as the save file holds it now.
    GameData Saved() {
        auto file = data->ByteArrayToClass(ReadFileBytes(data->SaveFilePath()));
        EXPECT_TRUE(file.has_value());
        return file.value_or(GameData{});
    }
    static std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<std::int64_t> CardIds() {
        std::vector<std::int64_t> ids;
        for (const auto& card : screens.loadout->activeItemCards())
            ids.push_back(card->item()->itemId);
        return ids;
    }
    UIItemCard* CardFor(std::int64_t id) {
        for (const auto& card : screens.loadout->activeItemCards())
            if (card->item()->itemId == id) return card.Get();
        return nullptr;
    }
    void Own(std::initializer_list<std::int64_t> ids) { record().boughtItems = Int64List(ids); }

    std::shared_ptr<UpgradeConfig> upgrade;
    ShopScreens screens;
    DWalker* player = nullptr;
};

TEST_F(ShopTest, FreshRecordShowsLevelZeroWithEverySliderPinnedAtZero) {
    SetCoins(0);
    screens.mods->OpenThis();
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Card(c).titleText->text, fmt::format(fmt::runtime(c.title), 0));
        EXPECT_EQ(Card(c).upgradeCostText->text, std::to_string(c.base));
        EXPECT_EQ(Card(c).modSlider->LockAt(), 0.0f);
        EXPECT_EQ(Card(c).modSlider->MaxValue(), static_cast<float>(c.multiplier * c.maxLevel));
        EXPECT_EQ(Card(c).modSlider->lockSlider->maxValue(), Card(c).modSlider->MaxValue());
        EXPECT_EQ(Drag(c).value(), 0.0f);
        Drag(c).SetValue(Drag(c).maxValue());
        EXPECT_EQ(Drag(c).value(), 0.0f) << "nothing is unlocked";
        EXPECT_EQ(record().*c.slider, 0.0f);
    }
}

TEST_F(ShopTest, EachPurchaseCostsBasePlusLevelsBoughtTimesIncreaseUpToTheMaximum) {
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        SetCoins(10000);
        screens.mods->OpenThis();
        float coins = 10000;
        for (int n = 1; n <= c.maxLevel; ++n) {
            ASSERT_TRUE(Card(c).upgradeButton->interactable) << "purchase " << n;
            Card(c).upgradeButton->Press();
            coins -= static_cast<float>(c.base + (n - 1) * c.increase);
            EXPECT_EQ(record().playerCoins, coins) << "purchase " << n;
            EXPECT_EQ(record().*c.level, n);
            EXPECT_EQ(Card(c).titleText->text, fmt::format(fmt::runtime(c.title), n));
            EXPECT_EQ(Card(c).modSlider->LockAt(), static_cast<float>(n * c.multiplier));
            EXPECT_EQ(screens.mods->balanceText->text, fmt::format("{}", coins));
        }
        // At the top: no more purchases whatever the balance, and the price stays in sight.
        EXPECT_FALSE(Card(c).upgradeButton->interactable);
        EXPECT_EQ(Card(c).upgradeCostText->text, std::to_string(c.base + c.maxLevel * c.increase));
        Card(c).upgradeButton->Press();
        EXPECT_EQ(record().*c.level, c.maxLevel);
        screens.mods->CloseThis();
    }
}

TEST_F(ShopTest, ExactPriceIsAffordableAndOneCoinShortIsRed) {
    struct Case {
        int level;
        int offset;  // coins = price + offset
        bool affordable;
    };
    const Case cases[] = {{0, 0, true}, {0, -1, false}, {2, 0, true}, {2, -1, false}};
    for (const CardCase& c : kCards) {
        for (const Case& k : cases) {
            SCOPED_TRACE(fmt::format("{} level {} offset {}", c.name, k.level, k.offset));
            record().*c.level = k.level;
            SetCoins(static_cast<float>(c.base + k.level * c.increase + k.offset));
            screens.mods->OpenThis();
            EXPECT_EQ(Card(c).upgradeCostText->color,
                      k.affordable ? Card(c).defaultTextColor : kRed);
            EXPECT_EQ(Card(c).upgradeButton->interactable, k.affordable);
        }
    }
}

TEST_F(ShopTest, SliderSnapsBackToTheLockAndNeverStoresMore) {
    int speedNotes = 0;
    data->OnSpeedSliderUpdated.Add(this, [&] { ++speedNotes; });
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        record().*c.level = 2;
        SetCoins(0);
        screens.mods->OpenThis();
        const float lock = static_cast<float>(2 * c.multiplier);
        ASSERT_EQ(Card(c).modSlider->lockSlider->value(), lock);
        Drag(c).SetValue(lock + 1.0f);
        EXPECT_EQ(Drag(c).value(), lock);
        EXPECT_EQ(record().*c.slider, lock);
        Drag(c).SetValue(Drag(c).maxValue());
        EXPECT_EQ(record().*c.slider, lock);
        EXPECT_EQ(Card(c).modSlider->outputText->text, fmt::format("+{}%", lock));
        Drag(c).SetValue(lock - 3.0f);
        EXPECT_EQ(record().*c.slider, lock - 3.0f);
        EXPECT_EQ(Card(c).modSlider->outputText->text, fmt::format("+{}%", lock - 3.0f));
        screens.mods->CloseThis();
    }
    EXPECT_GT(speedNotes, 0) << "moving the speed slider retunes the walkers";
    data->OnSpeedSliderUpdated.Remove(this);
}

TEST_F(ShopTest, BuyingKeepsTheSliderAndClosingSavesLevelsAndSliders) {
    const CardCase& speed = kCards[0];
    record().speedUpgradeLevel = 1;
    SetCoins(1000);
    screens.mods->OpenThis();
    Drag(speed).SetValue(5.0f);
    Card(speed).upgradeButton->Press();
    EXPECT_EQ(Drag(speed).value(), 5.0f) << "a purchase does not move the slider";
    EXPECT_EQ(record().speedSliderValue, 5.0f);
    Drag(speed).SetValue(10.0f);
    EXPECT_EQ(Saved().speedUpgradeLevel, 0) << "nothing is written before the shop closes";
    screens.mods->CloseThis();
    EXPECT_FALSE(screens.mods->gameObject().activeSelf());
    const GameData saved = Saved();
    EXPECT_EQ(saved.speedUpgradeLevel, 2);
    EXPECT_EQ(saved.speedSliderValue, 10.0f);
    EXPECT_EQ(saved.playerCoins, 1000.0f - 100.0f);
}

TEST_F(ShopTest, ClosedShopHearsNeitherCoinsNorSliders) {
    const CardCase& speed = kCards[0];
    record().speedUpgradeLevel = 3;
    screens.mods->OpenThis();
    Drag(speed).SetValue(15.0f);
    screens.mods->CloseThis();
    data->SetPlayerCoins(77);
    EXPECT_NE(screens.mods->balanceText->text, "77");
    Drag(speed).SetValue(10.0f);
    EXPECT_EQ(record().speedSliderValue, 15.0f);
}

TEST_F(ShopTest, AnAdvertRewardRefreshesTheOpenLoadoutOnly) {
    auto* ads = world.CreateObject("Ads")->AddComponent<TavlinAdManager>();
    ads->isEnabled = false;
    ASSERT_EQ(TavlinAdManager::Instance, ads);
    SetCoins(10);
    screens.loadout->OpenThis();
    SetCoins(60);  // what a coin reward does before the event
    ads->OnRewardGranted.Invoke();
    EXPECT_EQ(screens.loadout->balanceText->text, "60");
    screens.loadout->CloseThis();
    SetCoins(90);
    ads->OnRewardGranted.Invoke();
    EXPECT_EQ(screens.loadout->balanceText->text, "60");
}

TEST_F(ShopTest, NothingOwnedShowsThePromptAndTheBalance) {
    SetCoins(42);
    screens.loadout->OpenThis();
    EXPECT_TRUE(CardIds().empty());
    EXPECT_TRUE(screens.loadout->emptyInventoryPrompt->activeSelf());
    EXPECT_EQ(screens.loadout->balanceText->text, "42");
}

TEST_F(ShopTest, CardsFollowTheCatalogueAndAnIdWithoutEntryGetsNoCard) {
    Own({2002, 1001, 987654321, 1002});
    screens.loadout->OpenThis();
    EXPECT_EQ(CardIds(), (std::vector<std::int64_t>{1001, 1002, 2002}));
    EXPECT_FALSE(screens.loadout->emptyInventoryPrompt->activeSelf());
    // Only the unknown id: no card, but it still counts as owning something.
    Own({987654321});
    screens.loadout->UpdateUI();
    EXPECT_TRUE(CardIds().empty());
    EXPECT_FALSE(screens.loadout->emptyInventoryPrompt->activeSelf());
}

TEST_F(ShopTest, EquipAndUnequipEachKindSaveAndRebuildTheCards) {
    Own({1001, 1002, 2001, 2002});
    screens.loadout->OpenThis();
    for (const auto& card : screens.loadout->activeItemCards()) {
        EXPECT_EQ(card->actionString(), "Equip");
        EXPECT_FALSE(card->activeItemBorder->enabled());
    }

    struct Step {
        std::int64_t press;
        std::int64_t leg, body;  // equipped after the press
    };
    const Step steps[] = {
        {1001, 1001, 0},     // a leg skin
        {2002, 1001, 2002},  // a body skin beside it: both equipped
        {1002, 1002, 2002},  // a second leg skin takes the place of the first
        {2002, 1002, 0},     // unequip the body
        {1002, 0, 0},        // unequip the legs
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press);
        ASSERT_NE(CardFor(s.press), nullptr);
        CardFor(s.press)->ButtonPressed();
        EXPECT_EQ(record().currentLegSkin, s.leg);
        EXPECT_EQ(record().currentBodySkin, s.body);
        const GameData saved = Saved();
        EXPECT_EQ(saved.currentLegSkin, s.leg) << "saved at once";
        EXPECT_EQ(saved.currentBodySkin, s.body);
        EXPECT_EQ(CardIds(), (std::vector<std::int64_t>{1001, 1002, 2001, 2002}));
        for (const auto& card : screens.loadout->activeItemCards()) {
            const std::int64_t id = card->item()->itemId;
            const bool on = id == s.leg || id == s.body;
            EXPECT_EQ(card->actionString(), on ? "Unequip" : "Equip") << id;
            EXPECT_EQ(card->activeItemBorder->enabled(), on) << id;
            EXPECT_EQ(card->actionButtonText->text, card->actionString());
        }
    }
}

TEST_F(ShopTest, BodySkinDressesTheWalkerAtOnceAndUnequipBringsTheDefault) {
    Own({2003});
    screens.loadout->OpenThis();
    auto skin = std::dynamic_pointer_cast<BodySkin>(content->items.itemTable->GetItemById(2003));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(gm->Refs->PlayerLoadout->DWalker(), player);
    CardFor(2003)->ButtonPressed();
    EXPECT_EQ(DWalkerTestAccess::Body(*player)->material, skin->material);
    CardFor(2003)->ButtonPressed();
    EXPECT_EQ(DWalkerTestAccess::Body(*player)->material, content->items.defaultBody->material);
}

TEST_F(ShopTest, AnEquippedIdOfTheOtherKindShowsAsEquippedOnItsCard) {
    // The card compares with both equipped ids whatever its kind.
    Own({1003});
    record().currentBodySkin = 1003;
    screens.loadout->OpenThis();
    EXPECT_EQ(CardFor(1003)->actionString(), "Unequip");
}

TEST(ItemTableTest, GetItemByIdReturnsTheFirstMatchAndNothingForZeroOrMissing) {
    ItemTable table;
    auto make = [](std::int64_t id, const char* name) {
        auto item = std::make_shared<LegSkin>();
        item->itemId = id;
        item->itemName = name;
        return item;
    };
    table.items = {make(5, "first"), make(7, "other"), make(5, "second")};
    EXPECT_EQ(table.GetItemById(5)->itemName, "first");
    EXPECT_EQ(table.GetItemById(7)->itemName, "other");
    EXPECT_EQ(table.GetItemById(0), nullptr);
    EXPECT_EQ(table.GetItemById(6), nullptr);
}

}  // namespace
