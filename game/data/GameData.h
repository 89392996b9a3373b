#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ratio>

#include "game/data/Int64List.h"

// A duration counted in 100-nanosecond ticks, the unit the save record stores play time in.
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

inline constexpr std::int64_t kTicksPerMillisecond = 10'000;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;

// The duration in seconds, as a double.
inline double TotalSeconds(TimeSpan span) {
    return static_cast<double>(span.count()) * (1.0 / static_cast<double>(kTicksPerSecond));
}

// The duration of `seconds`, rounded to the nearest whole millisecond (halves away from zero).
// Values beyond the range of a tick count are clamped to it; NaN gives zero.
inline TimeSpan TimeSpanFromSeconds(double seconds) {
    if (std::isnan(seconds)) return TimeSpan{0};
    double millis = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
    constexpr double kMaxMillis =
        static_cast<double>(std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond);
    if (millis >= kMaxMillis)
        return TimeSpan{std::numeric_limits<std::int64_t>::max() / kTicksPerMillisecond *
                        kTicksPerMillisecond};
    if (millis <= -kMaxMillis)
        return TimeSpan{std::numeric_limits<std::int64_t>::min() / kTicksPerMillisecond *
                        kTicksPerMillisecond};
    return TimeSpan{static_cast<std::int64_t>(millis) * kTicksPerMillisecond};
}

// The largest coin balance the game keeps: every whole number up to it is exact in a float, so
// adding or taking a coin always changes the balance.
inline constexpr float kMaxCoinBalance = 16'777'216.0f;

// A coin balance the game can count with: NaN and negative balances are 0, larger ones than
// kMaxCoinBalance (infinity too) are kMaxCoinBalance.
inline float SaneCoinBalance(float coins) {
    if (std::isnan(coins) || coins < 0.0f) return 0.0f;
    return coins > kMaxCoinBalance ? kMaxCoinBalance : coins;
}

// An upgrade slider's value inside its range 0..max; NaN is 0.
inline float SaneSliderValue(float value, float max) {
    if (std::isnan(value) || value < 0.0f) return 0.0f;
    return value > max ? max : value;
}

// The player's persisted record. Every number starts at zero, the flag at false and the list of
// owned skins absent. The member order is the order of the members in the save file.
struct GameData {
    // Total play time, accumulated at every save; the longer one wins when the local and the
    // cloud copy are merged.
    TimeSpan TotalTimePlayed{0};
    // Set when the player followed the review link.
    bool reviewedAlready = false;
    // Coin balance; every change adds or subtracts a whole number.
    float playerCoins = 0;
    // Scene index of the level to continue from; 0 = not yet set.
    std::int32_t levelLeftOffIndex = 0;
    // Catalogue ids of the skins the player owns, in the order they were obtained.
    std::optional<Int64List> boughtItems;
    // Equipped leg skin; 0 = none.
    std::int64_t currentLegSkin = 0;
    // Equipped body skin; 0 = none.
    std::int64_t currentBodySkin = 0;
    // Speed upgrades bought.
    std::int32_t speedUpgradeLevel = 0;
    // Speed bonus in percent chosen on the speed slider.
    float speedSliderValue = 0;
    // Stability upgrades bought.
    std::int32_t stabilityUpgradeLevel = 0;
    // Stability bonus in percent chosen on the stability slider.
    float stabilitySliderValue = 0;
    // Local date-time ticks of the last free coin-case opening; 0 = never.
    std::int64_t lastTimeDailyCoinCaseOpened = 0;
    // Local date-time ticks of the last coin-case opening with an advert; 0 = never.
    std::int64_t lastTimeDailyCoinCaseOpenWithAdClaimed = 0;
    // Local date-time ticks of the last skin-case advert claim; 0 = never.
    std::int64_t lastTimeBlueCaseOpenWithAdClaimed = 0;

    // Field-by-field equality (floats compared by value; use the format's bytes for bit checks).
    friend bool operator==(const GameData&, const GameData&) = default;
};

// What the game remembers for one run of the app only; never written to disk.
struct SessionData {
    // Unscaled seconds since start at the last save; 0 until the first save.
    float lastTimeStamp = 0;
    // True from the reward of the coin-case advert to the end of the coin case's opening.
    bool isCoinCaseAvailableAfterAd = false;
};
