#pragma once

#include <cstdint>

#include "game/shop/ModCardBase.h"

// The speed upgrade's card: speedUpgradeLevel, the SpeedSliderValue property and the
// speed fields of the upgrade tuning.
class SpeedModCard : public ModCardBase {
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
