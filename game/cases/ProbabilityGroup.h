#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvanth::CaseOpeningToolkit::Base {
class CaseItemBase;
}

namespace Orvanth::CaseOpeningToolkit::Probability {

// One weighted group of a case: its items are drawn with the group's weight, each item of the
// group equally likely.
struct ProbabilityGroup {
    std::vector<std::shared_ptr<Base::CaseItemBase>> items;
    // The group's weight, 0 or more; weights are relative and need not add up to 100.
    std::int32_t probability = 0;
    // The group's share of the total weight in percent, and as text ("25%"); set by validation.
    float trueProbability = 0.0f;
    std::string trueProbabilityDisplay;
    // The weight as of the previous validation.
    std::int32_t cachedProbabilityForInternalEditorUse = 0;
};

}  // namespace Orvanth::CaseOpeningToolkit::Probability
