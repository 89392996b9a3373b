#include "game/cases/CaseConfig.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/time/Random.h"

namespace Orvanth::CaseOpeningToolkit {

float RandomUnitExclusive() {
    // 24 random bits: every value k / 2^24 is exact in single precision and below 1.
    const std::uint64_t bits = engine::Random::NextBits() >> 40;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

void CaseConfig::BuildItemList() {
    itemList_.clear();
    for (const Probability::ProbabilityGroup& group : probabilityGroups) {
        for (const ItemPtr& item : group.items) {
            // Every item carries its whole group's share, not a part of it.
            if (item) item->SetProbabilityInheritedFromGroup(group.trueProbability);
            itemList_.push_back(item);
        }
    }
}

float CaseConfig::DrawTotal() const {
    float total = 0.0f;
    for (const Probability::ProbabilityGroup& group : probabilityGroups)
        total += static_cast<float>(group.probability);
    return total;
}

std::int32_t CaseConfig::SelectRandomGroupWithProbabilities() {
    const float total = DrawTotal();
    float r = 0.0f;
    if (total > 0.0f) {
        r = RandomUnitExclusive() * total;
        // The product can round up to the total itself; the draw excludes it.
        if (r >= total) r = std::nextafter(total, 0.0f);
    }
    return GroupForDraw(r);
}

std::int32_t CaseConfig::GroupForDraw(float r) const {
    for (std::size_t i = 0; i < probabilityGroups.size(); ++i) {
        const float w = static_cast<float>(probabilityGroups[i].probability);
        if (r < w) return static_cast<std::int32_t>(i);
        r -= w;
    }
    engine::Log::Warning(kNoGroupWarning);
    return -1;
}

void CaseConfig::ImposeLimits() {
    const auto count = static_cast<std::int32_t>(probabilityGroups.size());
    if (!_elementsCountCached) {
        _elementsCountCached = true;
        _cachedElementsCount = count;
    }
    // A group just appended starts without weight, so the total does not jump.
    if (count > _cachedElementsCount) probabilityGroups.back().probability = 0;
    _cachedElementsCount = count;

    const std::int32_t total = GetTotalWeight();
    for (Probability::ProbabilityGroup& group : probabilityGroups) {
        if (group.cachedProbabilityForInternalEditorUse == group.probability) continue;
        const std::int32_t limit = 100 - total + group.probability;
        if (group.probability < 0)
            group.probability = 0;
        else if (group.probability > limit)
            group.probability = limit;
        group.cachedProbabilityForInternalEditorUse = group.probability;
    }
}

void CaseConfig::DisplayProbabilities() {
    const std::int32_t total = GetTotalWeight();
    for (Probability::ProbabilityGroup& group : probabilityGroups) {
        float share = static_cast<float>(group.probability) / static_cast<float>(total) * 100.0f;
        if (std::isnan(share)) share = 0.0f;
        group.trueProbability = share;
        // A single's usual text form: seven significant digits, so 60.000004 reads "60%".
        group.trueProbabilityDisplay = fmt::format("{:.7g}%", share);
    }
}

std::int32_t CaseConfig::GetTotalWeight() {
    std::int64_t sum = 0;
    for (const Probability::ProbabilityGroup& group : probabilityGroups)
        sum += group.probability;
    // Authored weights stay far below the 32-bit range; keep the sum there too.
    const auto total = static_cast<std::int32_t>(sum);
    _totalProbability = fmt::format("{}% {}", total, total == 100 ? "[FULL]" : "[RELATIVE]");
    return total;
}

}  // namespace Orvanth::CaseOpeningToolkit
