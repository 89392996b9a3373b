#pragma once

#include "engine/core/Ref.h"
#include "game/cases/UICaseSelectionCardBase.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Demo {
class BlueCaseController;
}

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

// The skin case's card: its price, and the same availability as the case on its own controls.
class UIBlueCaseCardSelection : public UICaseSelectionCardBase {
  public:
    engine::Ref<BlueCaseController> blueCaseController;
    engine::Ref<engine::Text> actionButtonPriceText;
    engine::Ref<engine::Button> watchAdButton;

    void SetIsActionButtonInteractable(bool value);
    void SetIsWatchAdButtonEnabled(bool value);

    void Select() override;
    void EvaluateCaseAvailability();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnRewardGranted();
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
