/*
 * Ties the shared upgrade card to the speed upgrade's save fields and tuning. Setup loads the
 * level and shows it, Fields bundles that level with prices and slider value, and Upgrade takes
 * the coins, stores the next level and runs Setup again.
 */
#include "game/shop/SpeedModCard.h"

#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/data/UpgradeConfig.h"

ModCardBase::UpgradeFields SpeedModCard::Fields() const {
    // Without tuning the prices, multiplier and top level stay 0.
    UpgradeFields f{"Speed LVL.{0}", _upgradeLevel, 0, 0, 0, 0, 0.0f};
    if (const UpgradeConfig* c = upgradeConfig.get()) {
        f.multiplier = c->speedUpgradeMultiplier;
        f.maxLevel = c->speedUpgradeMaxLevel;
        f.baseCost = c->speedUpgradeBaseCost;
        f.priceIncrease = c->speedUpgradePriceIncreasePerLevel;
    }
    if (const PersistentData* data = GameManager::CurrentData())
        f.sliderValue = data->SpeedSliderValue();
    return f;
}

void SpeedModCard::Setup() {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    const std::int32_t maxLevel = upgradeConfig ? upgradeConfig->speedUpgradeMaxLevel : 0;
    _upgradeLevel = LevelWithinRange(data->liveSaveData.speedUpgradeLevel, maxLevel);
    Show(Fields());
}

void SpeedModCard::Upgrade() {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    const UpgradeFields fields = Fields();
    if (!CanBuy(fields)) return;
    data->SetPlayerCoins(data->PlayerCoins() - static_cast<float>(PriceAfter(fields)));
    // Counts on from the level the last Setup loaded, the same one the price came from.
    data->liveSaveData.speedUpgradeLevel = _upgradeLevel + 1;
    Setup();
}

void SpeedModCard::StoreSliderValue(PersistentData& data, float value) {
    data.SetSpeedSliderValue(value);
}
