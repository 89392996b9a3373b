/*
 * Keeps the skin case card's open button and advert button in step with the coin balance, the
 * advert's readiness and its cooldown. The state is worked out when the card is enabled and again
 * at each granted reward while it stays enabled; a balance that changes in between is not noticed.
 */
#include "game/cases/UIBlueCaseCardSelection.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/BlueCaseController.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

void UIBlueCaseCardSelection::SetIsActionButtonInteractable(bool value) {
    if (openButton) openButton->interactable = value;
}

void UIBlueCaseCardSelection::SetIsWatchAdButtonEnabled(bool value) {
    if (watchAdButton) watchAdButton->gameObject().SetActive(value);
}

void UIBlueCaseCardSelection::Select() {
    ShowCasePanel();
}

void UIBlueCaseCardSelection::EvaluateCaseAvailability() {
    BlueCaseController* controller = blueCaseController.Get();
    if (!controller) return;
    PersistentData* data =
        GameManager::Instance ? GameManager::Instance->PersistentData.Get() : nullptr;
    const float b = data ? data->liveSaveData.playerCoins : 0.0f;
    // With no save record the balance counts as 0. A price of 500 is met by exactly 500 coins, not
    // by 499.
    const bool affordable = b >= static_cast<float>(controller->CasePrice());
    TavlinAdManager* ads = TavlinAdManager::Instance;
    const bool v = ads && ads->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>();
    SetIsActionButtonInteractable(affordable);
    // The advert is a way in for players who cannot pay, so an affordable case hides it even when
    // one is ready.
    SetIsWatchAdButtonEnabled(v && !(controller->IsWatchAdOnCooldown() || affordable));
}

void UIBlueCaseCardSelection::OnRewardGranted() {
    EvaluateCaseAvailability();
}

void UIBlueCaseCardSelection::OnEnable() {
    // The subscription is keyed by this, which lets OnDisable remove it.
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->OnRewardGranted.Add(this, [this] { OnRewardGranted(); });
    EvaluateCaseAvailability();
    if (actionButtonPriceText && blueCaseController)
        actionButtonPriceText->text = std::to_string(blueCaseController->CasePrice());
}

void UIBlueCaseCardSelection::OnDisable() {
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
