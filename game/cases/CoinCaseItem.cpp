/*
 * Shows a coin pile's amount on its card and clones the pile onto another object.
 */
#include "game/cases/CoinCaseItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

void CoinCaseItem::Setup() {
    if (engine::Text* label = coinAmountText.Get()) label->text = std::to_string(coinAmount);
}

void CoinCaseItem::SetCoinAmountText(engine::Text* label) {
    coinAmountText.Reset(label);
}

engine::Text* CoinCaseItem::CoinAmountText() const {
    return coinAmountText.Get();
}

// The amount is copied by hand here; coinAmountText is not assigned, so a label has to be given
// through SetCoinAmountText before Setup can write it.
Base::CaseItemBase* CoinCaseItem::CopyOnto(engine::GameObject& object) const {
    auto* copy = object.AddComponent<CoinCaseItem>();
    CopyFieldsTo(*copy);
    copy->coinAmount = coinAmount;
    return copy;
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo
