#pragma once

#include <cstdint>

// The tuning asset of the two upgrades (content/upgrade.json). The walker's
// motor speed and weight start from the base values; the shop sells levels
// that each unlock a number of percent of bonus.
struct UpgradeConfig {
    // The walker's motor speed (degrees per second, also its force) before any bonus.
    std::int32_t baseSpeed = 0;
    // Percent of speed bonus unlocked per speed level.
    std::int32_t speedUpgradeMultiplier = 0;
    // Highest number of speed levels that can be bought.
    std::int32_t speedUpgradeMaxLevel = 0;
    // Price of the first speed level.
    std::int32_t speedUpgradeBaseCost = 0;
    // Amount by which the price grows with each speed level bought.
    std::int32_t speedUpgradePriceIncreasePerLevel = 0;
    // The walker's extra downward force before any bonus.
    std::int32_t baseStability = 0;
    std::int32_t stabilityUpgradeMultiplier = 0;
    std::int32_t stabilityUpgradeMaxLevel = 0;
    std::int32_t stabilityUpgradeBaseCost = 0;
    std::int32_t stabilityUpgradePriceIncreasePerLevel = 0;

    // The sliders run from 0 to the multiplier times the highest level.
    float SpeedSliderMax() const {
        return static_cast<float>(speedUpgradeMultiplier) *
               static_cast<float>(speedUpgradeMaxLevel);
    }
    float StabilitySliderMax() const {
        return static_cast<float>(stabilityUpgradeMultiplier) *
               static_cast<float>(stabilityUpgradeMaxLevel);
    }
};
