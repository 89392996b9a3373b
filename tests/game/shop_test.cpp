// The upgrade shop and the loadout screen as a level builds them: prices, colours and button
// states, the slider lock, purchases and saving; owned skins as cards in catalogue order, equip
// and unequip of each kind, and the body re-dressed at once.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include <fstream>
#include <iterator>
#include <set>

#include "engine/input/InputFeed.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"
#include "game/data/UpgradeConfig.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/ModCardBase.h"
#include "game/shop/ModSliderController.h"
#include "game/shop/ModsUI.h"
#include "game/shop/ShopScreens.h"
#include "game/shop/SkinIcons.h"
#include "game/shop/SkinPattern.h"
#include "game/shop/UIItemCard.h"
#include "game/uikit/UiKit.h"
#include "game/walker/DWalkerItemLoadout.h"
#include "tests/game/walker_fixture.h"

namespace {

// A tuning with small round numbers, so that every price is easy to check.
std::shared_ptr<UpgradeConfig> TestUpgrade() {
    // Speed costs 70, 100 and 130 for its three levels, and stability 120, 165, 210 and 255 for
    // its four. The price shown once the top level is reached goes one step further: 160 for speed
    // and 300 for stability. The slider ranges follow as 5 * 3 = 15 and 10 * 4 = 40.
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

// The expected colour of a price the balance does not cover; an affordable price is compared with
// the card's own defaultTextColor.
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The two cards, told apart by the record fields and tuning they use.
struct CardCase {
    const char* name;
    // Has to equal the row's own place in kCards as well, because one test finds the opposite card
    // with kCards[1 - index].
    int index;  // in ModsUI::cards
    const char* title;
    // Pointers to members let one test body read and write the level and slider of either card, as
    // in record().*c.level.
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

// Builds both screens and a walker in level 1 for every test. Tests change the live record
// directly and then open or update a screen to make it read the record. What reached the disk is
// checked separately through Saved().
class ShopTest : public WalkerFixture {
  protected:
    // The tuning has to exist before LoadLevel, since the callback hands it to the shop. The
    // walker itself is built with the content's own tuning, so the round test numbers apply to the
    // shop's prices and sliders and not to the template.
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
        // Lets the new level run two frames before a test touches its screens.
        Frames(2);
    }

    // Dereferences the card without a check, so a missing card stops the test here and not in a
    // later comparison.
    ModCardBase& Card(const CardCase& c) { return *screens.mods->cards[c.index]; }
    engine::Slider& Drag(const CardCase& c) { return *Card(c).modSlider->InteractableSlider(); }
    // The live record in memory. A write here changes neither the save file nor the texts on a
    // screen that is already open.
    GameData& record() { return data->liveSaveData; }
    // Writes the field itself and bypasses data->SetPlayerCoins, so a test can change the balance
    // without going through the setter and then see which later call refreshes the screen.
    void SetCoins(float coins) { record().playerCoins = coins; }

    // The record as the save file holds it now.
    GameData Saved() {
        // Reads the file again on each call, so a value that is still only in memory does not show
        // up. If decoding fails the expectation is recorded and a default record is returned,
        // which lets the caller's comparisons run on.
        auto file = data->ByteArrayToClass(ReadFileBytes(data->SaveFilePath()));
        EXPECT_TRUE(file.has_value());
        return file.value_or(GameData{});
    }
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened gives an empty vector and no exception.
    static std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Keeps the order of the cards on the page, so comparing the result checks order and
    // membership together.
    std::vector<std::int64_t> CardIds() {
        std::vector<std::int64_t> ids;
        for (const auto& card : screens.loadout->activeItemCards())
            ids.push_back(card->item()->itemId);
        return ids;
    }
    // Gives null when the page on show has no card for the id. Tests look the card up again after
    // a press and do not hold on to the pointer, as a press may replace the cards.
    UIItemCard* CardFor(std::int64_t id) {
        for (const auto& card : screens.loadout->activeItemCards())
            if (card->item()->itemId == id) return card.Get();
        return nullptr;
    }
    // Replaces the whole list of owned items. The loadout shows the change after the next OpenThis
    // or UpdateUI.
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
        // The range covers the top level even when nothing is bought: 15 for speed and 40 for
        // stability. What holds the handle back is the lock, not a shorter slider.
        EXPECT_EQ(Card(c).modSlider->MaxValue(), static_cast<float>(c.multiplier * c.maxLevel));
        // Both sliders need the same scale, or the lock's mark would not line up with the place
        // where the handle stops.
        EXPECT_EQ(Card(c).modSlider->lockSlider->maxValue(), Card(c).modSlider->MaxValue());
        EXPECT_EQ(Drag(c).value(), 0.0f);
        // Tries the far end of the range, 15 or 40. With the lock at 0 the value has to fall back
        // to 0, and the record must not keep the attempted value either.
        Drag(c).SetValue(Drag(c).maxValue());
        EXPECT_EQ(Drag(c).value(), 0.0f) << "nothing is unlocked";
        EXPECT_EQ(record().*c.slider, 0.0f);
    }
}

TEST_F(ShopTest, EachPurchaseCostsBasePlusLevelsBoughtTimesIncreaseUpToTheMaximum) {
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        SetCoins(10000);
        // Opened after the coins are set, so the card judges its button against the new balance.
        screens.mods->OpenThis();
        // A running balance kept apart from the record. These whole numbers are small enough for a
        // float to hold exactly, so EXPECT_EQ is fine without a tolerance.
        float coins = 10000;
        for (int n = 1; n <= c.maxLevel; ++n) {
            ASSERT_TRUE(Card(c).upgradeButton->interactable) << "purchase " << n;
            Card(c).upgradeButton->Press();
            // Purchase n is priced by the n - 1 levels already owned. For speed that takes 70, 100
            // and 130, leaving 9930, 9830 and 9700; stability ends at 9250.
            coins -= static_cast<float>(c.base + (n - 1) * c.increase);
            EXPECT_EQ(record().playerCoins, coins) << "purchase " << n;
            EXPECT_EQ(record().*c.level, n);
            EXPECT_EQ(Card(c).titleText->text, fmt::format(fmt::runtime(c.title), n));
            // The lock moves by one multiplier per level: 5, 10, 15 for speed and 10, 20, 30, 40
            // for stability.
            EXPECT_EQ(Card(c).modSlider->LockAt(), static_cast<float>(n * c.multiplier));
            EXPECT_EQ(screens.mods->balanceText->text, fmt::format("{}", coins));
        }
        // At the top: no more purchases whatever the balance, and the price stays in sight.
        EXPECT_FALSE(Card(c).upgradeButton->interactable);
        // The price shown is that of a level beyond the last one, 160 or 300, which cannot be
        // bought.
        EXPECT_EQ(Card(c).upgradeCostText->text, std::to_string(c.base + c.maxLevel * c.increase));
        // The balance still covers the price here, so the level can be held back only by the
        // maximum.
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
    // Level 2 is tried beside level 0 to show that the comparison uses the raised price. Speed at
    // level 2 costs 130, so 130 coins are enough and 129 are not; for stability the pair is 210
    // and 209.
    const Case cases[] = {{0, 0, true}, {0, -1, false}, {2, 0, true}, {2, -1, false}};
    for (const CardCase& c : kCards) {
        for (const Case& k : cases) {
            SCOPED_TRACE(fmt::format("{} level {} offset {}", c.name, k.level, k.offset));
            record().*c.level = k.level;
            SetCoins(static_cast<float>(c.base + k.level * c.increase + k.offset));
            // The shop is not closed between cases, so opening it while it is already open has to
            // read the record again.
            screens.mods->OpenThis();
            EXPECT_EQ(Card(c).upgradeCostText->color,
                      k.affordable ? Card(c).defaultTextColor : kRed);
            EXPECT_EQ(Card(c).upgradeButton->interactable, k.affordable);
        }
    }
}

TEST_F(ShopTest, BuyingOnOneCardReevaluatesTheOtherAndAPurchaseNeedsTheCoins) {
    // Enough for either card's first level but not for both: after buying one, the other is
    // red and refuses, even when its upgrade is called as a stale button would.
    for (const CardCase& bought : kCards) {
        // Works because there are exactly two cards and index matches the row: 1 - 0 is stability
        // and 1 - 1 is speed.
        const CardCase& other = kCards[1 - bought.index];
        SCOPED_TRACE(bought.name);
        record().*bought.level = 0;
        record().*other.level = 0;
        // Gives 120 + 10 = 130 coins. Buying speed leaves 60, short of 120; buying stability
        // leaves 10, short of 70. A third card or other prices would need a new sum.
        SetCoins(static_cast<float>(std::max(bought.base, other.base) + 10));
        screens.mods->OpenThis();
        // Shows that the other card was affordable first, so the red price below comes from the
        // purchase and not from the starting balance.
        ASSERT_TRUE(Card(other).upgradeButton->interactable);
        Card(bought).Upgrade();
        const float left = record().playerCoins;
        EXPECT_EQ(Card(other).upgradeCostText->color, kRed);
        EXPECT_FALSE(Card(other).upgradeButton->interactable);
        // Goes past the disabled button on purpose: Upgrade has to check the balance itself, and a
        // refusal must change neither coins nor level.
        Card(other).Upgrade();
        EXPECT_EQ(record().playerCoins, left);
        EXPECT_EQ(record().*other.level, 0);
        screens.mods->CloseThis();
    }
}

TEST_F(ShopTest, LevelsOutsideTheRangeShowSanePricesAndNeverPay) {
    struct LevelCase {
        // The level as it sits in the record, and the level the card has to show for it after
        // clamping to 0..3.
        std::int32_t stored, shown;
    } cases[] = {{-100000000, 0},
                 {std::numeric_limits<std::int32_t>::min(), 0},
                 {std::numeric_limits<std::int32_t>::max(), 3},
                 {7, 3}};
    for (const LevelCase& lc : cases) {
        SCOPED_TRACE(lc.stored);
        SetCoins(1000);
        // Without the clamp, a stored level of -100000000 would give a price of about minus three
        // billion, beyond a 32-bit integer, and subtracting a negative price would add coins. A
        // stored 7 is shown as level 3 at 70 + 3 * 30 = 160.
        record().speedUpgradeLevel = lc.stored;
        screens.mods->OpenThis();
        const CardCase& c = kCards[0];
        EXPECT_EQ(Card(c).titleText->text, fmt::format("Speed LVL.{}", lc.shown));
        EXPECT_EQ(Card(c).upgradeCostText->text, fmt::format("{}", c.base + lc.shown * c.increase));
        Card(c).Upgrade();
        // At most, not equal, because the cases differ: one shown at level 0 may pay its price,
        // while one shown at the top level has nothing left to buy.
        EXPECT_LE(record().playerCoins, 1000.0f) << "a purchase never adds coins";
        screens.mods->CloseThis();
    }
}

TEST_F(ShopTest, SliderSnapsBackToTheLockAndNeverStoresMore) {
    int speedNotes = 0;
    // Registered under the fixture's address, which is also the key for removing it. The lambda
    // refers to a local counter, so it must be removed before the test returns.
    data->OnSpeedSliderUpdated.Add(this, [&] { ++speedNotes; });
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        record().*c.level = 2;
        // An empty balance shows that the lock depends on the level owned and not on what the
        // player could buy.
        SetCoins(0);
        screens.mods->OpenThis();
        // 10 of 15 for speed and 20 of 40 for stability, so there is room on both sides of the
        // lock to drag into.
        const float lock = static_cast<float>(2 * c.multiplier);
        ASSERT_EQ(Card(c).modSlider->lockSlider->value(), lock);
        // One unit too far: speed is asked for 11 and has to come back to 10, in the slider and in
        // the record alike.
        Drag(c).SetValue(lock + 1.0f);
        EXPECT_EQ(Drag(c).value(), lock);
        EXPECT_EQ(record().*c.slider, lock);
        Drag(c).SetValue(Drag(c).maxValue());
        EXPECT_EQ(record().*c.slider, lock);
        EXPECT_EQ(Card(c).modSlider->outputText->text, fmt::format("+{}%", lock));
        // Below the lock the value is free: 7 for speed and 17 for stability are stored as they
        // are, and the text reads +7% and +17%.
        Drag(c).SetValue(lock - 3.0f);
        EXPECT_EQ(record().*c.slider, lock - 3.0f);
        EXPECT_EQ(Card(c).modSlider->outputText->text, fmt::format("+{}%", lock - 3.0f));
        screens.mods->CloseThis();
    }
    // The number of notifications is left open, since one drag past the lock may change the value
    // more than once.
    EXPECT_GT(speedNotes, 0) << "moving the speed slider retunes the walkers";
    data->OnSpeedSliderUpdated.Remove(this);
}

TEST_F(ShopTest, BuyingKeepsTheSliderAndClosingSavesLevelsAndSliders) {
    const CardCase& speed = kCards[0];
    record().speedUpgradeLevel = 1;
    SetCoins(1000);
    screens.mods->OpenThis();
    // Level 1 puts the lock at 5, so this drag lands right on it. If a purchase carried the slider
    // along, the value would become 10 at the next level.
    Drag(speed).SetValue(5.0f);
    // The second level costs 70 + 30 = 100, which is why 900 coins are expected in the file at the
    // end.
    Card(speed).upgradeButton->Press();
    EXPECT_EQ(Drag(speed).value(), 5.0f) << "a purchase does not move the slider";
    EXPECT_EQ(record().speedSliderValue, 5.0f);
    // Reachable only because the purchase has moved the lock from 5 to 10.
    Drag(speed).SetValue(10.0f);
    // The file still holds the fresh record: neither the level 1 set by hand nor the level 2 just
    // bought has reached it.
    EXPECT_EQ(Saved().speedUpgradeLevel, 0) << "nothing is written before the shop closes";
    screens.mods->CloseThis();
    EXPECT_FALSE(screens.mods->gameObject().activeSelf());
    const GameData saved = Saved();
    EXPECT_EQ(saved.speedUpgradeLevel, 2);
    EXPECT_EQ(saved.speedSliderValue, 10.0f);
    EXPECT_EQ(saved.playerCoins, 1000.0f - 100.0f);
}

TEST_F(ShopTest, TheBackKeyClosesTheShopAndSavesAsItsButtonDoes) {
    // The feed is static, so keys left over from another test are cleared before this one starts
    // and again at its end.
    engine::InputFeed::Reset();
    engine::InputSystem input;
    // The world is given the address of a local object, so it has to be removed before the test
    // returns and the object goes away.
    world.AddSystem(&input);
    SetCoins(1000);
    screens.mods->OpenThis();
    Card(kCards[0]).upgradeButton->Press();
    // The key stays down for a whole frame and is released in the next one, so the input system
    // gets a frame in which it can see the press.
    engine::InputFeed::KeyDown(engine::Key::Escape);
    Frames(1);
    engine::InputFeed::KeyUp(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(screens.mods->IsOpen());
    // The purchase was made in memory before the key was pressed, so level 1 in the file shows
    // that this way of closing saves too.
    EXPECT_EQ(Saved().speedUpgradeLevel, 1);
    world.RemoveSystem(&input);
    engine::InputFeed::Reset();
}

TEST_F(ShopTest, ClosedShopHearsNeitherCoinsNorSliders) {
    const CardCase& speed = kCards[0];
    record().speedUpgradeLevel = 3;
    screens.mods->OpenThis();
    // Level 3 allows the full 15, so the stored value and the later 10 are both within the lock,
    // and the lock cannot be the reason why the record stays at 15.
    Drag(speed).SetValue(15.0f);
    screens.mods->CloseThis();
    // Uses the setter and not the fixture's direct write, so that anything still listening for
    // coins would have a chance to react.
    data->SetPlayerCoins(77);
    EXPECT_NE(screens.mods->balanceText->text, "77");
    // The slider object outlives the closing and can still be moved; its new value just must not
    // reach the record.
    Drag(speed).SetValue(10.0f);
    EXPECT_EQ(record().speedSliderValue, 15.0f);
}

TEST_F(ShopTest, AnAdvertRewardRefreshesTheOpenLoadoutOnly) {
    auto* ads = world.CreateObject("Ads")->AddComponent<TavlinAdManager>();
    ads->isEnabled = false;
    // The event below is raised on this object, so it has to be the instance that the loadout can
    // find when it opens.
    ASSERT_EQ(TavlinAdManager::Instance, ads);
    SetCoins(10);
    screens.loadout->OpenThis();
    SetCoins(60);  // what a coin reward does before the event
    // The coins were written straight to the field, so the event is the only step here that can
    // bring the text from 10 to 60.
    ads->OnRewardGranted.Invoke();
    EXPECT_EQ(screens.loadout->balanceText->text, "60");
    screens.loadout->CloseThis();
    SetCoins(90);
    ads->OnRewardGranted.Invoke();
    // The text keeps 60 although the record holds 90: once closed, the screen has stopped
    // listening.
    EXPECT_EQ(screens.loadout->balanceText->text, "60");
}

TEST_F(ShopTest, NothingOwnedShowsThePromptAndTheBalance) {
    SetCoins(42);
    screens.loadout->OpenThis();
    EXPECT_TRUE(CardIds().empty());
    EXPECT_TRUE(screens.loadout->emptyInventoryPrompt->activeSelf());
    EXPECT_EQ(screens.loadout->balanceText->text, "42");
    // The page's empty places show only under cards, never behind the prompt.
    Frames(1);
    // Found although it is expected to be inactive at this point. The same object is used again
    // below, so updating the screen has to switch it on and not build another.
    engine::GameObject* slots = world.Find("SkinsSlots", true);
    ASSERT_NE(slots, nullptr);
    EXPECT_FALSE(slots->activeSelf());
    Own({1001});
    // Writing the record does not refresh the open screen by itself, hence the explicit update.
    screens.loadout->UpdateUI();
    Frames(1);
    EXPECT_TRUE(slots->activeSelf());
    // One place for each card of a full page, the same 16 that the paging test counts with.
    EXPECT_EQ(slots->transform().childCount(), 16);
}

TEST_F(ShopTest, CardsFollowTheCatalogueAndAnIdWithoutEntryGetsNoCard) {
    // Given out of catalogue order, with an unknown id in the middle, so that neither the order of
    // owning nor the gap can show in the cards.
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
        // The text field keeps "Equip" as written and the capitals appear in shownText, which is
        // why the later check compares text with actionString directly.
        EXPECT_EQ(card->actionButtonText->shownText(), "EQUIP");
        EXPECT_FALSE(card->activeItemBorder->enabled());
    }

    struct Step {
        std::int64_t press;
        // Zero stands for nothing equipped. No owned skin has the id 0, so the comparison below
        // lights no card for it.
        std::int64_t leg, body;  // equipped after the press
    };
    // The steps build on each other, each starting from what the one before left equipped, so
    // their order matters. Pressing 1002 while 1001 is on changes the legs and leaves body 2002
    // alone.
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
        // The same call equips or unequips, depending on the card's state at that moment: 2002 is
        // put on in the second step and taken off in the fourth.
        CardFor(s.press)->ButtonPressed();
        EXPECT_EQ(record().currentLegSkin, s.leg);
        EXPECT_EQ(record().currentBodySkin, s.body);
        // Read while the loadout is still open. Unlike the upgrade shop, which waits for closing,
        // it has to save on every press.
        const GameData saved = Saved();
        EXPECT_EQ(saved.currentLegSkin, s.leg) << "saved at once";
        EXPECT_EQ(saved.currentBodySkin, s.body);
        EXPECT_EQ(CardIds(), (std::vector<std::int64_t>{1001, 1002, 2001, 2002}));
        for (const auto& card : screens.loadout->activeItemCards()) {
            const std::int64_t id = card->item()->itemId;
            // Up to two cards can be on at once, one for the legs and one for the body.
            const bool on = id == s.leg || id == s.body;
            EXPECT_EQ(card->actionString(), on ? "Unequip" : "Equip") << id;
            EXPECT_EQ(card->activeItemBorder->enabled(), on) << id;
            EXPECT_EQ(card->actionButtonText->text, card->actionString());
            EXPECT_EQ(card->actionButtonImage->color,
                      on ? uikit::theme().ink : uikit::theme().green)
                << "the two actions tell apart";
        }
    }
}

TEST_F(ShopTest, BodySkinDressesTheWalkerAtOnceAndUnequipBringsTheDefault) {
    Own({2003});
    screens.loadout->OpenThis();
    // The cast gives null if the id is missing or belongs to another kind, and the assertion stops
    // the test before the material is read.
    auto skin = std::dynamic_pointer_cast<BodySkin>(content->items.itemTable->GetItemById(2003));
    ASSERT_NE(skin, nullptr);
    // The loadout dresses the walker held in the game manager's references, so the test first
    // makes sure that this is the walker it looks at.
    ASSERT_EQ(gm->Refs->PlayerLoadout->DWalker(), player);
    CardFor(2003)->ButtonPressed();
    // Compares the material object itself, not its look. No frame runs between the press and this
    // check, so the change cannot wait for a later update.
    EXPECT_EQ(DWalkerTestAccess::Body(*player)->material, skin->material);
    // The card is looked up again; its action is now to unequip.
    CardFor(2003)->ButtonPressed();
    EXPECT_EQ(DWalkerTestAccess::Body(*player)->material, content->items.defaultBody->material);
}

TEST_F(ShopTest, AnEquippedIdOfTheOtherKindShowsAsEquippedOnItsCard) {
    // The card compares with both equipped ids whatever its kind.
    Own({1003});
    // Puts the id of a leg skin in the body field, a state that pressing cards does not produce.
    record().currentBodySkin = 1003;
    screens.loadout->OpenThis();
    EXPECT_EQ(CardFor(1003)->actionString(), "Unequip");
}

TEST_F(ShopTest, SkinPicturesArePaintedWhenACardFirstShowsThemAndKept) {
    // Nothing of the catalogue has pixels yet: patterns and swatches wait for a first look.
    for (const auto& item : content->items.itemTable->items)
        EXPECT_FALSE(item->itemIcon->painted()) << item->itemName;
    std::vector<std::int64_t> asked;
    // Replaces the real painter by one that notes the id and returns a tiny blank texture, so the
    // test can count and order the requests without painting anything.
    SetSkinIconPainter([&asked](const ItemBase& skin) {
        asked.push_back(skin.itemId);
        return std::make_shared<engine::Texture2D>(4, 4, engine::Texture2D::Format::Rgba8);
    });
    // Takes the painter off again on every way out, a failed assertion included. It is declared
    // after asked and so destroyed before it, which means the painter cannot outlive the list it
    // writes to.
    struct Off {
        ~Off() { SetSkinIconPainter(nullptr); }
    } off;
    Own({2002, 1001});
    screens.loadout->OpenThis();
    // Requests arrive in catalogue order, as the cards are built, and not in the order of owning.
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1001, 2002})) << "only the cards on show";
    const auto painted = content->items.itemTable->GetItemById(1001)->itemIcon;
    // The card shows the catalogue's own icon object, so one painting serves each later card of
    // that skin.
    EXPECT_EQ(CardFor(1001)->itemIconImage->sprite, painted);
    screens.loadout->CloseThis();
    Own({2002, 1001, 1002});
    screens.loadout->OpenThis();
    // Reopening adds 1002 and asks for nothing else: 1001 and 2002 kept their pixels while the
    // screen was closed.
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1001, 2002, 1002})) << "each skin is painted once";
    EXPECT_EQ(CardFor(1001)->itemIconImage->sprite, painted);
    for (const auto& item : content->items.itemTable->items) {
        if (item->itemId != 1001 && item->itemId != 1002 && item->itemId != 2002) {
            EXPECT_FALSE(item->itemIcon->painted()) << item->itemName;
        }
    }
}

// A catalogue of a few hundred owned skins: the loadout shows them a grid's page at a time, the
// page buttons walk through them and stop at either end, a card on a later page still equips,
// and only the page on show has cards.
TEST_F(ShopTest, HundredsOfOwnedSkinsComeAPageAtATime) {
    auto table = std::make_shared<ItemTable>();
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 290; ++i) {
        // Each entry is a copy of a real leg skin with a new id and name, so material and icon are
        // present as the cards expect.
        auto skin = std::make_shared<LegSkin>(
            *std::dynamic_pointer_cast<LegSkin>(content->items.itemTable->GetItemById(1001)));
        // The ids run from 50000 to 50289 in table order, so an id's page is its offset divided by
        // 16.
        skin->itemId = 50'000 + i;
        skin->itemName = fmt::format("Leg {}", i);
        table->items.push_back(skin);
        ids.push_back(skin->itemId);
    }
    // Swapped in before the screen opens, so the cards are built from this table and not from the
    // shipped one.
    screens.loadout->itemTable = table;
    auto ownAll = [&] {
        Int64List all;
        // Owned in reverse, so that pages in ascending order can come only from the table.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            all.Add(*it);  // order of winning
        record().boughtItems = std::move(all);
    };
    ownAll();
    LoadoutUI& loadout = *screens.loadout;
    // The ids expected on a page counted from zero: page 1 covers offsets 16 to 31, and page 18
    // starts at 288 and has 2 left.
    auto page = [&](int p) {
        const auto from = ids.begin() + 16 * p;
        return std::vector<std::int64_t>(from, std::min(from + 16, ids.end()));
    };
    loadout.OpenThis();
    ASSERT_TRUE(loadout.pagesRow);
    EXPECT_TRUE(loadout.pagesRow->activeSelf());
    EXPECT_EQ(CardIds(), page(0));
    // 290 skins at 16 a page fill 18 pages and leave 2 over, hence 19. The label counts from one
    // while page() counts from zero.
    EXPECT_EQ(loadout.pageText->text, "1 / 19");
    EXPECT_FALSE(loadout.previousPageButton->interactable);
    // Raises the click event directly, without the button's interactable check, so the handler has
    // to stop at the first page by itself.
    loadout.previousPageButton->onClick.Invoke();
    EXPECT_EQ(loadout.page(), 0);

    loadout.nextPageButton->onClick.Invoke();
    EXPECT_EQ(CardIds(), page(1));
    EXPECT_EQ(loadout.pageText->text, "2 / 19");
    EXPECT_TRUE(loadout.previousPageButton->interactable);
    // Offset 25 lies on page 1, since 25 / 16 = 1. Rebuilding the cards after the press must not
    // go back to page 0.
    CardFor(50'025)->ButtonPressed();
    EXPECT_EQ(record().currentLegSkin, 50'025);
    EXPECT_EQ(CardIds(), page(1)) << "equipping keeps the page";
    EXPECT_EQ(CardFor(50'025)->actionString(), "Unequip");

    // From page 1 it takes 17 clicks to reach page 18; the other 8 have to change nothing.
    for (int i = 0; i < 25; ++i)
        loadout.nextPageButton->onClick.Invoke();
    EXPECT_EQ(loadout.page(), 18);
    EXPECT_EQ(CardIds(), page(18));
    EXPECT_EQ(CardIds().size(), 2u);
    EXPECT_EQ(loadout.pageText->text, "19 / 19");
    EXPECT_FALSE(loadout.nextPageButton->interactable);

    // Fewer skins than the page held: the page follows; a single page hides the buttons.
    Own({50'003, 50'004});
    // Two skins make one page, so the remembered page 18 no longer exists and has to come down to
    // 0 before the cards are picked.
    loadout.UpdateUI();
    EXPECT_EQ(loadout.page(), 0);
    EXPECT_EQ(CardIds(), (std::vector<std::int64_t>{50'003, 50'004}));
    EXPECT_FALSE(loadout.pagesRow->activeSelf());
    loadout.CloseThis();
    ownAll();
    loadout.OpenThis();
    EXPECT_EQ(CardIds(), page(0)) << "the screen opens on its first page";
}

TEST(ItemTableTest, GetItemByIdReturnsTheFirstMatchAndNothingForZeroOrMissing) {
    ItemTable table;
    auto make = [](std::int64_t id, const char* name) {
        auto item = std::make_shared<LegSkin>();
        item->itemId = id;
        item->itemName = name;
        return item;
    };
    // The id 5 appears twice with another entry between, so a search from the end, or one that
    // lets later entries win, would return "second".
    table.items = {make(5, "first"), make(7, "other"), make(5, "second")};
    EXPECT_EQ(table.GetItemById(5)->itemName, "first");
    EXPECT_EQ(table.GetItemById(7)->itemName, "other");
    EXPECT_EQ(table.GetItemById(0), nullptr);
    EXPECT_EQ(table.GetItemById(6), nullptr);
}

}  // namespace

namespace {

// Four bytes a pixel, row after row, with row 0 at the bottom of the picture. In a 64-wide texture
// the pixel (5, 20) starts at byte (20 * 64 + 5) * 4 = 5140. The coordinates must lie inside the
// picture, as nothing checks them here.
glm::vec4 Pixel(const engine::Texture2D& t, int x, int y) {
    const auto* p = &t.pixels()[static_cast<std::size_t>((y * t.width() + x) * 4)];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Every channel, alpha included, may differ by less than 0.02, about 5 steps of 255, which absorbs
// rounding to bytes.
bool Near(glm::vec4 a, glm::vec4 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(0.02f)));
}

TEST(SkinPatternTest, EachKindPaintsItsColoursWhereTheyBelong) {
    const glm::vec4 a{1, 0, 0, 1}, b{0, 0, 1, 1}, c{0, 1, 0, 1};
    struct Probe {
        int x, y;
        glm::vec4 color;
    };
    struct Case {
        SkinPattern pattern;
        std::vector<Probe> probes;  // on a 64 x 64 picture, y from the bottom
    };
    // Two colours repeated twice make stripes 16 pixels high, so heights 5, 20, 40 and 60 give a,
    // b, a, b. Vertical stripes change with x instead. Three colours once make bands of about 21
    // pixels. In the dots, the second row is shifted by half a cell: (2, 48) falls on a dot and
    // (48, 48) between two.
    const Case cases[] = {
        {{"stripes", {a, b}, 2, "horizontal"}, {{5, 5, a}, {5, 20, b}, {60, 40, a}, {60, 60, b}}},
        {{"stripes", {a, b}, 2, "vertical"}, {{5, 60, a}, {20, 5, b}}},
        {{"stripes", {a, b, c}, 1, "horizontal"}, {{30, 5, a}, {30, 32, b}, {30, 60, c}}},
        {{"checks", {a, b}, 2}, {{10, 10, a}, {40, 10, b}, {10, 40, b}, {40, 40, a}}},
        {{"dots", {a, b}, 2, "horizontal", 0.3f},
         {{16, 16, b}, {1, 1, a}, {2, 48, b}, {48, 48, a}}},
        {{"gradient", {a, b}, 1, "vertical"}, {{30, 0, a}, {30, 63, b}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern.kind + " " + k.pattern.direction);
        // A fresh texture for each case, and its width is checked before any pixel is indexed.
        auto t = MakePatternTexture(k.pattern, 64);
        ASSERT_EQ(t->width(), 64);
        for (const Probe& p : k.probes)
            EXPECT_TRUE(Near(Pixel(*t, p.x, p.y), p.color)) << p.x << "," << p.y;
    }
    // The gradient's middle is the blend, and the tiling kinds meet themselves at the edges.
    auto g = MakePatternTexture({"gradient", {a, b}, 1, "vertical"}, 64);
    // Row 32 of 64 is just about halfway from a to b, so red has dropped from 1 to about a half.
    EXPECT_NEAR(Pixel(*g, 10, 32).r, 0.5f, 0.03f);
    for (const char* kind : {"zigzag", "waves"}) {
        auto t = MakePatternTexture({kind, {a, b}, 3, "horizontal"}, 64);
        // Across the tile's edge the picture changes no more than between two inner columns.
        int seam = 0, inner = 0;
        for (int y = 0; y < 64; ++y) {
            // Counts the rows in which the first and last columns differ. These are neighbours
            // once the texture repeats, so a pattern that does not close on itself would differ in
            // many rows.
            seam += Near(Pixel(*t, 0, y), Pixel(*t, 63, y)) ? 0 : 1;
            // The same count for two neighbouring columns in the middle. A slanted or curved line
            // moves a little from one column to the next, so the seam cannot be expected to match
            // exactly.
            inner += Near(Pixel(*t, 31, y), Pixel(*t, 32, y)) ? 0 : 1;
        }
        // Two extra rows are allowed, since the slope at the edge need not equal the slope in the
        // middle.
        EXPECT_LE(seam, inner + 2) << kind << ": the left and right columns meet";
    }
}

TEST(SkinPatternTest, BadPatternsInTheCatalogueNameTheField) {
    // Puts the pattern into a catalogue that is otherwise complete, so that the error has to come
    // from the pattern. The bad skin is the first of the list, which is why the messages start
    // with items[0].
    const auto items = [](const std::string& pattern) {
        return R"({"defaultLeg": {"itemName": "a", "material": {"name": "a", "color": [1,1,1,1]}},
                   "defaultBody": {"itemName": "b", "material": {"name": "b", "color": [1,1,1,1]}},
                   "items": [{"kind": "BodySkin", "itemId": 7, "itemName": "x",
                              "material": {"name": "x", "color": [1,1,1,1], "pattern": )" +
               pattern + "}}]}";
    };
    struct Case {
        const char* pattern;
        // A part of the expected message, including the path to the field; the rest of the wording
        // may change.
        const char* message;
    };
    const Case cases[] = {
        {R"({"kind": "plaid", "colors": [[1,0,0,1],[0,0,1,1]]})",
         "items[0].material.pattern.kind: must be one of"},
        {R"({"kind": "dots", "colors": [[1,0,0,1]]})",
         "items[0].material.pattern.colors: must hold 2 to 8 colours (has 1)"},
        {R"({"kind": "stripes", "colors": [[1,0,0,1],[0,0,1,1]], "direction": "up"})",
         "items[0].material.pattern.direction: must be"},
        {R"({"kind": "stripes", "colors": [[1,0,0,1],[0,0,1,1]], "count": 0})",
         "items[0].material.pattern.count: must be between 1 and 32"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        try {
            ParseItems(items(k.pattern), "items.json");
            // Reached only when parsing did not throw. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

TEST(SkinPatternTest, ShippedCatalogueHoldsSixteenDistinctSkinsOfBothKinds) {
    const GameContent content = LoadGameContent(ContentFolder(), false);
    const auto& items = content.items.itemTable->items;
    ASSERT_GE(items.size(), 16u);
    int legs = 0, bodies = 0, patterned = 0;
    std::set<std::int64_t> ids;
    // Holds one byte string per look. The set compares them in full, so two skins clash only if
    // every byte agrees.
    std::set<std::vector<std::uint8_t>> looks;
    for (const auto& item : items) {
        SCOPED_TRACE(item->itemName);
        // insert reports false in second when the id was already there, so this one line both
        // records the id and finds duplicates.
        EXPECT_TRUE(ids.insert(item->itemId).second) << "ids are unique";
        ASSERT_NE(item->itemIcon, nullptr) << "every card has a picture";
        const engine::Material* m = nullptr;
        // The comma joins both actions under the one if: the kind is counted and its material
        // noted together. An item of neither kind leaves m null and is stopped by the assertion
        // below.
        if (auto leg = std::dynamic_pointer_cast<LegSkin>(item)) ++legs, m = leg->material.get();
        if (auto body = std::dynamic_pointer_cast<BodySkin>(item))
            ++bodies, m = body->material.get();
        ASSERT_NE(m, nullptr);
        patterned += m->texture ? 1 : 0;
        // What the skin looks like: its pattern's pixels (or none), its tint and its gloss.
        std::vector<std::uint8_t> look =
            m->texture ? m->texture->pixels() : std::vector<std::uint8_t>{};
        // Shininess is divided by 512 to bring it to the scale of the other values. Each is then
        // cut to a byte, 0.5 becoming 127, so two skins apart by less than such a step count as
        // looking the same.
        for (float f : {m->color.r, m->color.g, m->color.b, m->specular, m->shininess / 512.0f})
            look.push_back(static_cast<std::uint8_t>(f * 255.0f));
        EXPECT_TRUE(looks.insert(look).second) << "no two skins look the same";
    }
    EXPECT_GE(legs, 6);
    EXPECT_GE(bodies, 6);
    EXPECT_GE(patterned, 12) << "most skins carry a pattern";
}

}  // namespace

// Every skin of the catalogue on its card: the picture's stage, the name and the button stay
// inside the card's face, clear of its edge and of each other; a name too long for one line
// wraps inside its band at the smallest readable size, and the equipped card's gold shows round
// the face.
TEST_F(ShopTest, EverySkinsCardKeepsItsPictureNameAndButtonInsideItsFace) {
    Int64List all;
    for (const auto& item : content->items.itemTable->items)
        all.Add(item->itemId);
    record().boughtItems = std::move(all);
    // One skin is equipped through the record before opening, so that the border can be checked
    // both on and off.
    record().currentLegSkin = 1003;
    LoadoutUI& loadout = *screens.loadout;
    loadout.OpenThis();
    int seen = 0;
    // Stops as soon as every skin has been seen, or after four pages, which hold 64 cards. A
    // larger catalogue would need a higher limit, and the count at the end would show it.
    for (int page = 0; page < 4 && seen < static_cast<int>(content->items.itemTable->items.size());
         ++page) {
        loadout.ShowPage(page);
        Frames(1);
        // The rectangles read below are valid only after layout, so this has to come after the
        // page's cards are built and before any ScreenBounds.
        engine::LayoutCanvases(world);
        for (const auto& ref : loadout.activeItemCards()) {
            const UIItemCard& card = *ref.Get();
            SCOPED_TRACE(card.item()->itemName);
            ++seen;
            const engine::Text& name = *card.itemNameText;
            // Without a font there are no letters to measure, so the whole test is skipped and not
            // failed.
            if (!name.usedFont()) GTEST_SKIP() << "no font";
            EXPECT_GE(name.fontSize, uikit::theme().smallTextSize);
            // The face is the name's parent object, and its bounds are the frame that the other
            // rectangles are held against.
            const engine::Rect face = name.transform()
                                          .parent()
                                          ->gameObject()
                                          .GetComponent<engine::RectTransform>()
                                          ->ScreenBounds();
            // 6 of the face's 222 units: a clear margin at any window size.
            const float margin = face.width * 6.0f / 222.0f;
            const engine::Rect room{face.x + margin, face.y + margin, face.width - 2 * margin,
                                    face.height - 2 * margin};
            // Touching the edge still counts as inside.
            auto inside = [](const engine::Rect& r, const engine::Rect& in) {
                return r.x >= in.x && r.y >= in.y && r.x + r.width <= in.x + in.width &&
                       r.y + r.height <= in.y + in.height;
            };
            std::vector<engine::Vertex2D> glyphs;
            // The painter is given a vector to fill, so the test can read where each letter's
            // corners land.
            engine::UiPainter painter(false, &glyphs);
            name.PaintGlyphs(painter);
            ASSERT_FALSE(glyphs.empty());
            // The box starts at the first corner and grows to hold the others; starting from zero
            // would wrongly stretch it to the screen's origin. The assertion above makes sure that
            // there is a first corner.
            glm::vec2 lo = glyphs[0].position, hi = lo;
            for (const engine::Vertex2D& v : glyphs) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            const engine::Rect letters{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            // The band is the area laid out for the name, while letters is what the glyphs really
            // cover. The two can differ when a name wraps, so the letters are the ones tested for
            // overlap.
            const engine::Rect band = name.rectTransform()->ScreenBounds();
            const engine::Rect stage = card.iconStage->rectTransform()->ScreenBounds();
            const engine::Rect button = card.actionButtonImage->rectTransform()->ScreenBounds();
            EXPECT_TRUE(inside(letters, room)) << "the name runs onto the card's edge";
            // One pixel of slack above and below the band, for glyph edges that do not end on
            // whole pixels.
            EXPECT_GE(letters.y, band.y - 1.0f) << "the name leaves its band";
            EXPECT_LE(letters.y + letters.height, band.y + band.height + 1.0f)
                << "the name leaves its band";
            EXPECT_TRUE(inside(stage, room));
            EXPECT_TRUE(inside(button, room));
            EXPECT_FALSE(letters.Overlaps(stage));
            EXPECT_FALSE(letters.Overlaps(button));
            EXPECT_FALSE(stage.Overlaps(button));
            EXPECT_EQ(card.iconStage->color, SkinIconBackground(*card.item()));
            EXPECT_EQ(card.activeItemBorder->enabled(), card.item()->itemId == 1003);
        }
    }
    // Guards the checks above: if pages came up empty or cards were left out, the loop would pass
    // without having looked at every skin.
    EXPECT_EQ(seen, static_cast<int>(content->items.itemTable->items.size()));
}
