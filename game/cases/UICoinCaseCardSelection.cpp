/*
 * Mirrors the coin case's availability on the selection card by handing the card's own controls to
 * CoinCaseController, which holds the rules. When the controller reports a cooldown with no advert
 * to offer, a routine refreshes the time left once a second and evaluates again at the end.
 */
#include "game/cases/UICoinCaseCardSelection.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/CoinCaseController.h"

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

void UICoinCaseCardSelection::SetIsActionButtonInteractable(bool value) {
    if (openButton) openButton->interactable = value;
}

void UICoinCaseCardSelection::SetIsWatchAdButtonEnabled(bool value) {
    if (watchAdButton) watchAdButton->gameObject().SetActive(value);
}

void UICoinCaseCardSelection::SetIsOpenAfterAdButtonEnabled(bool value) {
    if (openAfterAdButton) openAfterAdButton->gameObject().SetActive(value);
}

void UICoinCaseCardSelection::Select() {
    ShowCasePanel();
}

void UICoinCaseCardSelection::EvaluateCaseAvailabilityStatus() {
    CoinCaseController* controller = coinCaseController.Get();
    if (!controller) return;
    // A control missing on the card is passed on as null.
    const CoinCaseController::Controls controls{openButton.Get(), watchAdButton.Get(),
                                                openAfterAdButton.Get(), actionButtonText.Get()};
    if (controller->ApplyAvailability(controls)) StartRoutine(CO_Countdown());
}

engine::Routine UICoinCaseCardSelection::CO_Countdown() {
    while (true) {
        // Fetched anew each round, because the controller can disappear during the wait.
        CoinCaseController* controller = coinCaseController.Get();
        if (!controller) co_return;
        // The tick comes before the wait, so the label shows the time left at once instead of a
        // second late.
        if (controller->CountdownTick(actionButtonText.Get())) break;
        co_await _countdownInterval;
    }
    EvaluateCaseAvailabilityStatus();
}

void UICoinCaseCardSelection::OnRewardGranted() {
    EvaluateCaseAvailabilityStatus();
}

void UICoinCaseCardSelection::OnEnable() {
    // Both buttons are hidden first because the evaluation returns early without a controller and
    // would leave them as they were.
    SetIsWatchAdButtonEnabled(false);
    SetIsOpenAfterAdButtonEnabled(false);
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->OnRewardGranted.Add(this, [this] { OnRewardGranted(); });
    EvaluateCaseAvailabilityStatus();
}

void UICoinCaseCardSelection::OnDisable() {
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
