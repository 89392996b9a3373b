#pragma once

#include <cstdint>

#include "game/shop/ModCardBase.h"

// The stability upgrade's card: stabilityUpgradeLevel, the StabilitySliderValue property and the
// stability fields of the upgrade tuning.
class StabilityModCard : public ModCardBase {
  public:
    void Setup() override;
    void Upgrade() override;

  protected:
    void StoreSliderValue(PersistentData& data, float value) override;

  private:
    friend struct ModCardTestAccess;
    UpgradeFields Fields() const;

    // The level read at the last Setup.
    std::int32_t _upgradeLevel = 0;
};
