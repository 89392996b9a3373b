#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvanth::CaseOpeningToolkit {
class CaseConfig;
}
class ItemTable;
// How rare a case card looks (game/scenes/CaseItemCard.h).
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

// Reads the cases from JSON text; skin ids must be in the catalogue. Throws ContentError naming
// the file and the field. Each case is validated as the designer's tools do (weights kept within
// 100 in total, shares computed) and its shares are logged once.
CasesContent ParseCases(const std::string& json, const std::string& name,
                        const ItemTable& catalogue);

// Reads cases.json in the content folder.
CasesContent LoadCasesContent(const std::filesystem::path& folder, const ItemTable& catalogue);

// Gives the skin items of a case the pictures the catalogue has now (the catalogue's icons are
// drawn at start in the window; until then, and headless, its swatch colours).
void RefreshSkinIcons(Orvanth::CaseOpeningToolkit::CaseConfig& config, const ItemTable& catalogue);
