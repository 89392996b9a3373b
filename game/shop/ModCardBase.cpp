/*
 * Holds what the upgrade cards share: the price rule, the test for buying, and the filling of the
 * card's texts, slider pair and button from one set of upgrade values. Data also flows back, since
 * while the card is enabled a slider change goes through StoreSliderValue into the save record.
 */
#include "game/shop/ModCardBase.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/shop/ModSliderController.h"

namespace {

void SetText(engine::Text* label, std::string text) {
    if (!label) return;
    label->text = std::move(text);
    label->SetAllDirty();
}

}  // namespace

void ModCardBase::OnEnable() {
    if (engine::Slider* slider = modSlider ? modSlider->InteractableSlider() : nullptr)
        slider->onValueChanged.Add(this, [this](float v) { OnSliderValueChanged(v); });
}

void ModCardBase::OnDisable() {
    if (engine::Slider* slider = modSlider ? modSlider->InteractableSlider() : nullptr)
        slider->onValueChanged.Remove(this);
}

void ModCardBase::OnSliderValueChanged(float) {
    // The current value, not the notified one: a drag past the lock has been snapped back by
    // the time this listener hears the drag.
    GameManager* gm = GameManager::Instance;
    PersistentData* data = gm ? gm->PersistentData.Get() : nullptr;
    engine::Slider* slider = modSlider ? modSlider->InteractableSlider() : nullptr;
    if (data && slider) StoreSliderValue(*data, slider->value());
}

// With a base cost of 100, an increase of 50 and level 3 the price is 100 + 3 * 50 = 250. The
// operands are widened before the multiplication, so it is done in 64 bits.
std::int64_t ModCardBase::PriceAfter(const UpgradeFields& u) {
    return static_cast<std::int64_t>(u.baseCost) +
           static_cast<std::int64_t>(u.level) * static_cast<std::int64_t>(u.priceIncrease);
}

namespace {

// Without a save record the balance counts as 0.
float Balance() {
    GameManager* gm = GameManager::Instance;
    const PersistentData* data = gm ? gm->PersistentData.Get() : nullptr;
    return data ? data->liveSaveData.playerCoins : 0.0f;
}

}  // namespace

bool ModCardBase::CanBuy(const UpgradeFields& u) {
    return Balance() >= static_cast<float>(PriceAfter(u)) && u.level < u.maxLevel;
}

std::int32_t ModCardBase::LevelWithinRange(std::int32_t level, std::int32_t maxLevel) {
    // The inner max keeps the bounds in order, which std::clamp requires: a highest level of -1
    // gives 0.
    return std::clamp(level, 0, std::max(0, maxLevel));
}

void ModCardBase::Show(const UpgradeFields& u) {
    const std::int64_t cost = PriceAfter(u);
    const bool affordable = Balance() >= static_cast<float>(cost);

    SetText(titleText.Get(), fmt::format(fmt::runtime(u.titleFormat), u.level));
    SetText(upgradeCostText.Get(), fmt::format("{0}", cost));
    if (upgradeCostText)
        upgradeCostText->color = affordable ? defaultTextColor : glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    if (ModSliderController* slider = modSlider.Get()) {
        // Range and lock go in before the value, so the value meets this level's limits. With
        // multiplier 5, highest level 10 and level 3 the range ends at 50 and the lock stands at
        // 15.
        slider->SetMaxValue(static_cast<float>(u.multiplier * u.maxLevel));
        slider->SetLockAt(static_cast<float>(u.level * u.multiplier));
        if (engine::Slider* s = slider->InteractableSlider()) s->SetValue(u.sliderValue);
    }
    // Stays disabled at the highest level even when the price is shown as affordable.
    if (upgradeButton) upgradeButton->interactable = CanBuy(u);
}
