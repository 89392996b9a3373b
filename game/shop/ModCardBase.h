#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class ModSliderController;
class PersistentData;
struct UpgradeConfig;

// One upgrade on the upgrade shop: its title with the level bought, the price of the next level,
// the slider pair and the buy button. Setup refreshes it from the save record; Upgrade buys a
// level. While active it stores every move of its slider in the save record.
class ModCardBase : public engine::Component {
  public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> upgradeCostText;
    engine::Ref<ModSliderController> modSlider;
    engine::Ref<engine::Button> upgradeButton;
    std::shared_ptr<const UpgradeConfig> upgradeConfig;
    // The price's colour when the player can pay it (red otherwise).
    glm::vec4 defaultTextColor{1.0f};

    // Reads the level, balance and slider value from the live record and shows them.
    virtual void Setup() = 0;
    // Buys one level (bound to the buy button, which Setup only enables when it is allowed).
    virtual void Upgrade() = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    // What tells the two upgrades apart.
    struct UpgradeFields {
        const char* titleFormat;
        std::int32_t level;
        std::int32_t multiplier;
        std::int32_t maxLevel;
        std::int32_t baseCost;
        std::int32_t priceIncrease;
        float sliderValue;
    };
    // The shared part of Setup.
    void Show(const UpgradeFields& upgrade);
    // The price of the level after `level` levels, in 64 bits: no level and tuning overflow it.
    static std::int64_t PriceAfter(const UpgradeFields& upgrade);
    // Whether the player can buy the next level now: the balance covers its price and the
    // highest level is not reached. A purchase refuses itself otherwise, whatever the button.
    static bool CanBuy(const UpgradeFields& upgrade);
    // `level` from the record, kept within 0 to the highest level.
    static std::int32_t LevelWithinRange(std::int32_t level, std::int32_t maxLevel);
    // Stores the dragged slider's current value in the card's slider property.
    virtual void StoreSliderValue(PersistentData& data, float value) = 0;

  private:
    void OnSliderValueChanged(float newValue);
};
