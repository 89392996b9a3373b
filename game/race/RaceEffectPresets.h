#pragma once

#include <vector>

#include "engine/render/ParticleSystem.h"

// How the race's effects look (content/effects.json). Nothing is emitted for a burst of no
// particles, so an empty set of presets shows no effects.
struct RaceEffectPresets {
    // The dust where legs meet the ground, without its count: a leg's strike and a hard landing
    // each take a count and scale the dust's speeds by their strength.
    engine::ParticleBurst dust;
    struct DustKick {
        int count = 0;
        float strength = 1.0f;
    };
    DustKick stepDust;
    // Strikes closer together than this (seconds, game time) raise no dust, over all walkers.
    float stepDustInterval = 0.0f;
    DustKick landingDust;
    // At the walker's body when it swaps its legs.
    engine::ParticleBurst legSwapPuff;
    // Over the player's walker when it picks up a coin.
    engine::ParticleBurst coinSparkle;
    // Over the end-of-race photo when the player wins, one burst after another.
    std::vector<engine::ParticleBurst> winConfetti;
};
