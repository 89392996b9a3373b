#pragma once

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/cases/UICaseSelectionCardBase.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Demo {
class CoinCaseController;
}

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

// The coin case's card: the same availability as the case itself, on the card's own controls.
class UICoinCaseCardSelection : public UICaseSelectionCardBase {
  public:
    engine::Ref<CoinCaseController> coinCaseController;
    engine::Ref<engine::Button> watchAdButton;
    engine::Ref<engine::Button> openAfterAdButton;
    // "Open" or the time left.
    engine::Ref<engine::Text> actionButtonText;

    void SetIsActionButtonInteractable(bool value);
    void SetIsWatchAdButtonEnabled(bool value);
    void SetIsOpenAfterAdButtonEnabled(bool value);

    void Select() override;
    void EvaluateCaseAvailabilityStatus();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnRewardGranted();
    engine::Routine CO_Countdown();

    const engine::WaitForSecondsRealtime _countdownInterval{1.0f};
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
