#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvanth::CaseOpeningToolkit {
class CaseConfig;
}
// How rare a case card looks (game/cases/CaseItemCard.h).
enum class CaseCardTier;

// content/cases.json: the two cases, their cooldowns and the chest that leads to them. The
// file's "about" and README.md (the content folder's case section) explain the choices.
struct CasesContent {
    struct CoinCase {
        std::shared_ptr<Orvanth::CaseOpeningToolkit::CaseConfig> config;
        std::int32_t minuteIntervalToOpen = 0;
        std::int32_t withAdMinuteIntervalToOpen = 0;
        // The payout burst: pictures per 50 coins (min included, max excluded) and radii.
        std::int32_t minSpawnCount = 1;
        std::int32_t maxSpawnCount = 2;
        float minSpawnRadius = 0.0f;
        float maxSpawnRadius = 0.0f;
    } coinCase;
    struct SkinCase {
        std::shared_ptr<Orvanth::CaseOpeningToolkit::CaseConfig> config;
        std::int32_t withAdMinuteIntervalToOpen = 0;
        // The tier of each of the config's probability groups, in their order (the frames of
        // the card's preview).
        std::vector<CaseCardTier> groupTiers;
    } skinCase;
    struct Chest {
        float upperLimit = 0.0f;
        float lowerLimit = 0.0f;
        float rotationPower = 0.0f;
        bool isPlaying = true;
        float timeRequiredSinceAppStartup = 0.0f;
    } chest;
    // The strip of both cases (canvas units; the defaults of the strip when not given).
    struct Strip {
        float cellWidth = 200.0f;
        float spacing = 16.0f;
        float maxLandingPadding = 1.0f;
        float animationDuration = 1.5f;
        std::int32_t startingFillerCount = 20;
    } strip;
};
