#pragma once

// A new player's save record, as the save tool reads it: the given coins, nothing bought, no
// upgrades, no case opened yet. Tests change the fields they need before writing it.

#include <nlohmann/json.hpp>

inline nlohmann::json FreshSaveRecord(double coins) {
    return {{"TotalTimePlayed", 0},
            {"reviewedAlready", false},
            {"playerCoins", coins},
            {"levelLeftOffIndex", 1},
            {"boughtItems", {{"items", nlohmann::json::array()}, {"capacity", 0}, {"version", 0}}},
            {"currentLegSkin", 0},
            {"currentBodySkin", 0},
            {"speedUpgradeLevel", 0},
            {"speedSliderValue", 0.0},
            {"stabilityUpgradeLevel", 0},
            {"stabilitySliderValue", 0.0},
            {"lastTimeDailyCoinCaseOpened", 0},
            {"lastTimeDailyCoinCaseOpenWithAdClaimed", 0},
            {"lastTimeBlueCaseOpenWithAdClaimed", 0}};
}
