/*
 * Turns a weighted draw into a strip position: Init builds the item list and fills the strip, then
 * OpenCase picks an item and plays the strip on its index in that list. Init must run first,
 * because PickItem looks the item up in the list it builds.
 */
#include "game/cases/CaseController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/time/Random.h"

namespace Orvanth::CaseOpeningToolkit::Base {

void CaseController::Init() {
    if (!caseOpeningVisualController)
        caseOpeningVisualController.Reset(gameObject().GetComponent<CaseOpeningVisualController>());
    if (!caseConfig) return;
    caseConfig->BuildItemList();
    Populate();
}

void CaseController::Populate() {
    if (!caseConfig || !caseOpeningVisualController) return;
    caseOpeningVisualController->PopulateTheCaseWithNewItems(caseConfig->fillerItems,
                                                             caseConfig->ItemList());
}

std::int32_t CaseController::PickItem() {
    // Cleared up front so that a failed draw cannot leave the previous opening's item selected.
    selectedItem_.reset();
    if (!caseConfig) return -1;
    const std::int32_t g = caseConfig->SelectRandomGroupWithProbabilities();
    if (g < 0) return -1;  // the draw has logged why
    const auto& items = caseConfig->probabilityGroups[static_cast<std::size_t>(g)].items;
    if (items.empty()) {
        engine::Log::WarningF("case '{}': group {} was drawn but holds no items; nothing opens",
                              caseConfig->caseName, g);
        return -1;
    }
    const int k = engine::Random::Range(0, static_cast<int>(items.size()));
    selectedItem_ = items[static_cast<std::size_t>(k)];
    const auto& list = caseConfig->ItemList();
    // Finds the flat index by pointer. With groups of 2 and 3 items, item 1 of group 1 gives index
    // 3; an item listed twice gives its first position.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == selectedItem_) return static_cast<std::int32_t>(i);
    return -1;
}

void CaseController::OpenCase(bool skipRandomizing) {
    if (!skipRandomizing) Populate();
    const std::int32_t index = PickItem();
    if (index < 0 || !caseOpeningVisualController) {
        selectedItem_.reset();
        return;
    }
    caseOpeningVisualController->PlayCaseOpening(index);
}

}  // namespace Orvanth::CaseOpeningToolkit::Base
