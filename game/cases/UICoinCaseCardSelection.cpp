#include "game/cases/UICoinCaseCardSelection.h"

#include "engine/time/LocalClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/CaseTime.h"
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
    const bool a = controller->IsWatchAdOnCooldown();
    const bool c = controller->IsCaseOnCooldown();
    const bool f = controller->IsCoinCaseAvailableAfterAd();
    TavlinAdManager* ads = TavlinAdManager::Instance;
    const bool v = ads && ads->IsRewardedAdAvailableOfType<CoinCaseOpenWithAdRewardedUnit>();
    SetIsOpenAfterAdButtonEnabled(f);
    if (c) {
        SetIsActionButtonInteractable(false);
        if (v && !a) {
            SetIsWatchAdButtonEnabled(true);
            return;
        }
        StartRoutine(CO_Countdown());
        return;
    }
    SetIsWatchAdButtonEnabled(false);
    SetIsActionButtonInteractable(true);
    if (actionButtonText) actionButtonText->text = "Open";
}

engine::Routine UICoinCaseCardSelection::CO_Countdown() {
    while (true) {
        CoinCaseController* controller = coinCaseController.Get();
        if (!controller) co_return;
        const std::int64_t now = engine::LocalClock::Now();
        const std::int64_t stamp = controller->LastTimeDailyCoinCaseOpened();
        const std::int32_t interval = controller->MinuteIntervalToOpen();
        if (actionButtonText) actionButtonText->text = CooldownLeftText(stamp, interval, now);
        if (!IsCooldownRunning(stamp, interval, now)) {
            EvaluateCaseAvailabilityStatus();
            co_return;
        }
        co_await _countdownInterval;
    }
}

void UICoinCaseCardSelection::OnRewardGranted() {
    EvaluateCaseAvailabilityStatus();
}

void UICoinCaseCardSelection::OnEnable() {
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
