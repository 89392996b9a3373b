/*
 * Ties the shared upgrade card to the stability upgrade's save fields and tuning. Setup loads the
 * level from the save, Fields joins it with prices and slider value, and Upgrade pays, stores the
 * next level and reloads.
 */
#include "game/shop/StabilityModCard.h"

#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/data/UpgradeConfig.h"

ModCardBase::UpgradeFields StabilityModCard::Fields() const {
    UpgradeFields f{"STABILITY LVL.{0}", _upgradeLevel, 0, 0, 0, 0, 0.0f};
    if (const UpgradeConfig* c = upgradeConfig.get()) {
        f.multiplier = c->stabilityUpgradeMultiplier;
        f.maxLevel = c->stabilityUpgradeMaxLevel;
        f.baseCost = c->stabilityUpgradeBaseCost;
        f.priceIncrease = c->stabilityUpgradePriceIncreasePerLevel;
    }
    if (const PersistentData* data = GameManager::CurrentData())
        f.sliderValue = data->StabilitySliderValue();
    return f;
}

void StabilityModCard::Setup() {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    const std::int32_t maxLevel = upgradeConfig ? upgradeConfig->stabilityUpgradeMaxLevel : 0;
    _upgradeLevel = LevelWithinRange(data->liveSaveData.stabilityUpgradeLevel, maxLevel);
    Show(Fields());
}

void StabilityModCard::Upgrade() {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    // One snapshot serves both the check and the price, so the amount taken is worked out from the
    // figures that were checked.
    const UpgradeFields fields = Fields();
    if (!CanBuy(fields)) return;
    data->SetPlayerCoins(data->PlayerCoins() - static_cast<float>(PriceAfter(fields)));
    data->liveSaveData.stabilityUpgradeLevel = _upgradeLevel + 1;
    // Has to follow the write above, since Setup reads the level back from the save.
    Setup();
}

void StabilityModCard::StoreSliderValue(PersistentData& data, float value) {
    data.SetStabilitySliderValue(value);
}
