#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "game/cases/CaseItemBase.h"

namespace engine {
class Text;
}

namespace Orvanth::CaseOpeningToolkit::Demo {

// A pile of coins in a coin case.
class CoinCaseItem : public Base::CaseItemBase {
  public:
    // The coins this item pays.
    std::int32_t coinAmount = 0;

    // Writes coinAmount into the card's amount label as a plain number.
    void Setup() override;
    CaseItemBase* CopyOnto(engine::GameObject& object) const override;
    // The card's amount label; set by the card builder.
    void SetCoinAmountText(engine::Text* label);
    engine::Text* CoinAmountText() const;

  private:
    engine::Ref<engine::Text> coinAmountText;
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
