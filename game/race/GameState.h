#pragma once

// The race's state: before the race (drawing, placing players, countdown),
// running, and over (end-of-race screen shown).
enum class GameState {
    Pre = 0,
    Playing = 1,
    Ended = 2,
};
