#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/cases/CaseItemBase.h"
#include "game/cases/ProbabilityGroup.h"

namespace Orvanth::CaseOpeningToolkit {

// One case as authored data (content/cases.json): its price, its decoys and its weighted groups
// of items. Shared by every screen that shows the case.
class CaseConfig {
  public:
    using ItemPtr = std::shared_ptr<Base::CaseItemBase>;

    // The case's name; nothing in the game reads it.
    std::string caseName;
    // Coins per opening (the skin case).
    std::int32_t casePrice = 0;
    // Decoys that fill the strip around the real items; at least one.
    std::vector<ItemPtr> fillerItems;
    // The weight total as text ("100% [FULL]"), written by GetTotalWeight.
    std::string _totalProbability;
    // The weighted groups; their order decides the draw.
    std::vector<Probability::ProbabilityGroup> probabilityGroups;
    // Number of groups seen by the previous validation.
    std::int32_t _cachedElementsCount = 0;
    bool _elementsCountCached = false;

    static constexpr const char* kNoGroupWarning =
        "Something was wrong with the probabilities. Make sure there is at least one group with a "
        "probability. Returning -1";

    // Every item of every group, group by group in authored order (valid after BuildItemList).
    const std::vector<ItemPtr>& ItemList() const { return itemList_; }
    // Refills ItemList in place and gives each item its group's share.
    void BuildItemList();

    // Draws a group by weight: the index of the group, or -1 (with a warning) when no group has a
    // positive weight.
    std::int32_t SelectRandomGroupWithProbabilities();
    // The group a draw r (0 <= r < total) falls in, walking the groups in order; -1 with the
    // warning when it falls in none.
    std::int32_t GroupForDraw(float r) const;
    // The total weight as the draw accumulates it (single precision, in list order).
    float DrawTotal() const;

    // Validation of the authored weights: keeps an edited weight within 0 and what the others
    // leave of 100 (the group appended last starts at 0), then fills the share fields.
    void ImposeLimits();
    void DisplayProbabilities();
    // The sum of the weights; also writes _totalProbability.
    std::int32_t GetTotalWeight();

  private:
    std::vector<ItemPtr> itemList_;
};

// A uniform draw in [0, 1), upper end excluded (the game's random stream).
float RandomUnitExclusive();

}  // namespace Orvanth::CaseOpeningToolkit
