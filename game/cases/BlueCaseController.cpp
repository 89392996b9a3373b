/*
 * Runs the blue case's offer: open it for coins, or watch an advert while the coins fall short and
 * no cooldown is running. The price is taken when the opening animation starts, and the item goes
 * to the claim panel when it ends. An item still marked unsettled is settled when the controller
 * is disabled or the app pauses.
 */
#include "game/cases/BlueCaseController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/time/LocalClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/CaseTime.h"
#include "game/cases/ClaimPanel.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

void BlueCaseController::SetIsActionButtonInteractable(bool value) {
    if (actionButton) actionButton->interactable = value;
}

void BlueCaseController::SetIsWatchAdButtonEnabled(bool value) {
    if (watchAdButton) watchAdButton->gameObject().SetActive(value);
}

bool BlueCaseController::IsWatchAdOnCooldown() {
    PersistentData* data = GameManager::CurrentData();
    const std::int64_t now = engine::LocalClock::Now();
    // The stamp adjustment and the cooldown test share one clock reading. Without save data the
    // stamp counts as 0.
    if (data) KeepStampNotAfter(data->liveSaveData.lastTimeBlueCaseOpenWithAdClaimed, now);
    _lastTimeBlueCaseWatchAdClaimed =
        data ? data->liveSaveData.lastTimeBlueCaseOpenWithAdClaimed : 0;
    return IsCooldownRunning(_lastTimeBlueCaseWatchAdClaimed, withAdMinuteIntervalToOpen, now);
}

void BlueCaseController::EvaluateCaseAvailability() {
    PersistentData* data = GameManager::CurrentData();
    const float b = data ? data->liveSaveData.playerCoins : 0.0f;
    const auto p = static_cast<float>(CasePrice());
    const bool affordable = b >= p;
    const bool a = IsWatchAdOnCooldown();
    TavlinAdManager* ads = TavlinAdManager::Instance;
    const bool v = ads && ads->IsRewardedAdAvailableOfType<SkinRedeemRewardedUnit>();
    SetIsActionButtonInteractable(affordable);
    // With a price of 500, a player with 499 coins gets a disabled action button and, if an advert
    // is ready and no cooldown runs, the watch button; at 500 coins the action button works and
    // the watch button is hidden.
    SetIsWatchAdButtonEnabled(v && !(a || affordable));
}

void BlueCaseController::WatchAd() {
    // Stamped at the press, not at the reward, so the check after OnRewardGranted already sees the
    // new stamp.
    if (PersistentData* data = GameManager::CurrentData())
        data->liveSaveData.lastTimeBlueCaseOpenWithAdClaimed = engine::LocalClock::Now();
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->ShowRewardedAdOfType<SkinRedeemRewardedUnit>();
}

// The event is raised for any unit's reward, so the state is read afresh rather than assuming
// coins came in.
void BlueCaseController::OnRewardGranted() {
    EvaluateCaseAvailability();
}

void BlueCaseController::OnAnimationStart() {
    SetIsActionButtonInteractable(false);
    if (PersistentData* data = GameManager::CurrentData())
        data->SetPlayerCoins(data->PlayerCoins() - static_cast<float>(CasePrice()));
    itemUnsettled_ = SelectedItem() != nullptr;
}

void BlueCaseController::OnAnimationComplete() {
    if (PersistentData* data = GameManager::CurrentData()) data->SaveFile();
    // Turns the action button, disabled in OnAnimationStart, back on if the remaining coins still
    // cover the price.
    EvaluateCaseAvailability();
    if (ClaimPanel* panel = claimPanel.Get()) {
        panel->Setup(SelectedItem(), this);
        panel->OpenClaimPanel();
    }
}

void BlueCaseController::SettleUnsettledItem() {
    if (!itemUnsettled_) return;
    // Cleared before settling, so a pause followed by a disable does not settle the same item
    // twice.
    itemUnsettled_ = false;
    ClaimPanel* panel = claimPanel.Get();
    // If the opening was cut short, OnAnimationComplete has not set up the panel and it may still
    // hold another item.
    if (panel && panel->CurrentItem() != SelectedItem()) panel->Setup(SelectedItem(), this);
    if (panel) panel->ClaimOrSell();
    if (PersistentData* data = GameManager::CurrentData()) data->SaveFile();
}

void BlueCaseController::OnEnable() {
    Init();
    if (caseOpeningVisualController) {
        caseOpeningVisualController->OnAnimationStart.Add(this, [this] { OnAnimationStart(); });
        caseOpeningVisualController->OnAnimationComplete.Add(this,
                                                             [this] { OnAnimationComplete(); });
    }
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->OnRewardGranted.Add(this, [this] { OnRewardGranted(); });
    if (actionButtonText) actionButtonText->text = std::to_string(CasePrice());
    EvaluateCaseAvailability();
}

// Removes by the same key that OnEnable added with, so no handler keeps a this that may be gone.
void BlueCaseController::OnDisable() {
    if (caseOpeningVisualController) {
        caseOpeningVisualController->OnAnimationStart.Remove(this);
        caseOpeningVisualController->OnAnimationComplete.Remove(this);
    }
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
    SettleUnsettledItem();
    // Needed even after settling, because SettleUnsettledItem returns without saving when nothing
    // is unsettled.
    if (PersistentData* data = GameManager::CurrentData()) data->SaveFile();
}

void BlueCaseController::OnAppPause(bool paused) {
    // A paused app may be ended without resuming, so the item is settled and saved on the way out.
    if (paused) SettleUnsettledItem();
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo
