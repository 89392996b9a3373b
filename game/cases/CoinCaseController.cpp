/*
 * Takes the coin case from its cooldown check to the paid and saved coins.
 * EvaluateCaseAvailability derives the buttons from two time stamps in the save record, the
 * session's extra opening and whether an advert is ready. The strip's start event notes what is
 * owed, its completion event starts the coin burst, and after a one-second delay and a one-second
 * count-up SettlePendingPayout adds the coins. Disabling the panel or pausing the app settles
 * early; payoutPending_ and payoutSettled_ keep each opening to one payment.
 */
#include "game/cases/CoinCaseController.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/time/LocalClock.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/CaseTime.h"
#include "game/cases/CoinCaseItem.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

namespace {

bool AdvertReady() {
    TavlinAdManager* ads = TavlinAdManager::Instance;
    return ads && ads->IsRewardedAdAvailableOfType<CoinCaseOpenWithAdRewardedUnit>();
}

}  // namespace

void CoinCaseController::SetIsActionButtonInteractable(bool value) {
    if (actionButton) actionButton->interactable = value;
}

void CoinCaseController::SetIsWatchAdButtonEnabled(bool value) {
    if (watchAdButton) watchAdButton->gameObject().SetActive(value);
}

void CoinCaseController::SetIsOpenAfterAdButtonEnabled(bool value) {
    if (openAfterAdButton) openAfterAdButton->gameObject().SetActive(value);
}

bool CoinCaseController::IsCaseOnCooldown() {
    PersistentData* data = GameManager::CurrentData();
    const std::int64_t now = engine::LocalClock::Now();
    // Works on the record's own field, so a stamp lying in the future is corrected there and not
    // just in the cached copy.
    if (data) KeepStampNotAfter(data->liveSaveData.lastTimeDailyCoinCaseOpened, now);
    _lastTimeDailyCoinCaseOpened = data ? data->liveSaveData.lastTimeDailyCoinCaseOpened : 0;
    // Whole minutes are compared: with an interval of 60, the case still cools down at 59 min 59 s
    // and is free at 60 min exactly.
    return IsCooldownRunning(_lastTimeDailyCoinCaseOpened, minuteIntervalToOpen, now);
}

bool CoinCaseController::IsWatchAdOnCooldown() {
    PersistentData* data = GameManager::CurrentData();
    const std::int64_t now = engine::LocalClock::Now();
    if (data) KeepStampNotAfter(data->liveSaveData.lastTimeDailyCoinCaseOpenWithAdClaimed, now);
    _lastTimeDailyCoinCaseOpenedWithAd =
        data ? data->liveSaveData.lastTimeDailyCoinCaseOpenWithAdClaimed : 0;
    return IsCooldownRunning(_lastTimeDailyCoinCaseOpenedWithAd, withAdMinuteIntervalToOpen, now);
}

bool CoinCaseController::IsCoinCaseAvailableAfterAd() const {
    PersistentData* data = GameManager::CurrentData();
    return data && data->sessionData.isCoinCaseAvailableAfterAd;
}

CoinCaseController::Controls CoinCaseController::OwnControls() const {
    return {actionButton.Get(), watchAdButton.Get(), openAfterAdButton.Get(),
            actionButtonText.Get()};
}

// Null controls are skipped, so a caller may pass a partial set. The result is true only when the
// case cools down and the advert is either not ready or on its own cooldown.
bool CoinCaseController::ApplyAvailability(const Controls& controls) {
    const bool a = IsWatchAdOnCooldown();
    // Also refreshes the cached opening time that CountdownTick counts from, so this must run
    // before a countdown starts.
    const bool c = IsCaseOnCooldown();
    const bool f = IsCoinCaseAvailableAfterAd();
    const bool v = AdvertReady();
    // Set before the cooldown branch because an earned extra opening may be used while the free
    // one still cools down.
    if (controls.openAfterAd) controls.openAfterAd->gameObject().SetActive(f);
    if (c) {
        if (controls.action) controls.action->interactable = false;
        if (v && !a) {
            if (controls.watchAd) controls.watchAd->gameObject().SetActive(true);
            return false;
        }
        // The advert button is left as it was.
        return true;
    }
    if (controls.watchAd) controls.watchAd->gameObject().SetActive(false);
    if (controls.action) controls.action->interactable = true;
    if (controls.label) controls.label->text = "Open";
    return false;
}

bool CoinCaseController::CountdownTick(engine::Text* label) const {
    const std::int64_t now = engine::LocalClock::Now();
    // The label is written before the test, so its last text may read 00:00:00.
    if (label)
        label->text = CooldownLeftText(_lastTimeDailyCoinCaseOpened, minuteIntervalToOpen, now);
    // Uses the same whole-minute test as IsCaseOnCooldown, so when the countdown ends the
    // evaluation that follows finds the case free.
    return !IsCooldownRunning(_lastTimeDailyCoinCaseOpened, minuteIntervalToOpen, now);
}

void CoinCaseController::EvaluateCaseAvailability() {
    if (ApplyAvailability(OwnControls())) StartRoutine(CO_Countdown());
}

engine::Routine CoinCaseController::CO_Countdown() {
    // The cached opening is not read again from the record while the countdown runs.
    while (!CountdownTick(actionButtonText.Get()))
        co_await _countdownInterval;
    // Reads the record afresh, which enables the button and replaces the time with "Open", or
    // starts another countdown if the stamp has moved on meanwhile.
    EvaluateCaseAvailability();
}

void CoinCaseController::WatchAd() {
    if (PersistentData* data = GameManager::CurrentData())
        data->liveSaveData.lastTimeDailyCoinCaseOpenWithAdClaimed = engine::LocalClock::Now();
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->ShowRewardedAdOfType<CoinCaseOpenWithAdRewardedUnit>();
}

void CoinCaseController::OnRewardGranted() {
    // Sets no flag itself: the extra opening appears only if isCoinCaseAvailableAfterAd is already
    // true when this runs.
    EvaluateCaseAvailability();
}

void CoinCaseController::OnAnimationStarted() {
    SetIsActionButtonInteractable(false);
    SetIsOpenAfterAdButtonEnabled(false);
    SetIsWatchAdButtonEnabled(false);
    if (resultText) resultText->gameObject().SetActive(false);
    // Only a free opening restarts the cooldown; one earned by an advert leaves the free stamp
    // alone.
    if (!IsCoinCaseAvailableAfterAd()) {
        if (PersistentData* data = GameManager::CurrentData())
            data->liveSaveData.lastTimeDailyCoinCaseOpened = engine::LocalClock::Now();
    }
    // The opening is owed from here on; see SettlePendingPayout.
    auto* item = dynamic_cast<CoinCaseItem*>(SelectedItem());
    // An item of another type owes 0 coins, yet the opening still counts as pending, so settling
    // it still clears the advert flag and saves.
    pendingCoins_ = item ? item->coinAmount : 0;
    payoutPending_ = true;
    payoutSettled_ = false;
}

void CoinCaseController::OnAnimationCompleted() {
    // Cleared no earlier than the strip's stop, since OnAnimationStarted needs the flag to tell an
    // advert opening from a free one.
    if (PersistentData* data = GameManager::CurrentData())
        data->sessionData.isCoinCaseAvailableAfterAd = false;
    auto* item = dynamic_cast<CoinCaseItem*>(SelectedItem());
    _coinAmountToAdd = item ? item->coinAmount : 0;
    if (endGameUICoinManager) endGameUICoinManager->SpawnCoins(_coinAmountToAdd);
    if (resultText) {
        resultText->text = "YOU GOT " + std::to_string(_coinAmountToAdd) + " COINS!";
        resultText->gameObject().SetActive(true);
    }
    StartRoutine(CO_StartCountingCoins());
}

engine::Routine CoinCaseController::CO_StartCountingCoins() {
    co_await _countCoinsDelay;
    UICountCoinsCollected();
}

void CoinCaseController::UICountCoinsCollected() {
    PersistentData* data = GameManager::CurrentData();
    const float b = data ? data->liveSaveData.playerCoins : 0.0f;
    const std::int32_t amount = _coinAmountToAdd;
    // When the payout was already made (the app went to the background meanwhile), the label
    // counts up to the balance that holds it.
    const float start = payoutSettled_ ? b - static_cast<float>(amount) : b;
    // Both ends drop their fraction, so the label shows whole coins. For 50 coins on a balance of
    // 100 it runs from 100 to 150; if they were already paid the balance reads 150, start becomes
    // 100 and the run is the same.
    const auto from = static_cast<float>(static_cast<std::int64_t>(start));
    const auto to =
        static_cast<float>(static_cast<std::int64_t>(start + static_cast<float>(amount)));
    // The callbacks hold a Ref instead of this and do nothing once it comes back null.
    engine::Ref<CoinCaseController> self(this);
    engine::Tween& countUp = engine::Tweens::Value(from, to, 1.0f, [self](float value) {
        CoinCaseController* me = self.Get();
        if (!me) return;
        const auto shown = static_cast<std::int64_t>(value);
        if (me->balanceText) me->balanceText->text = std::to_string(shown);
    });
    countUp.SetRealTime().OnComplete([self] {
        CoinCaseController* me = self.Get();
        if (!me) return;
        // The finished tween's id is dropped first, so a later OnDisable does not cancel it.
        me->countUpTween_ = 0;
        me->SettlePendingPayout();
        // Comes after the payment; this is what brings back the buttons that OnAnimationStarted
        // turned off.
        me->EvaluateCaseAvailability();
    });
    countUpTween_ = countUp.id();
}

void CoinCaseController::SettlePendingPayout() {
    if (!payoutPending_) return;
    // Cleared before paying, so a second call from the count-up, a pause or OnDisable returns at
    // the top.
    payoutPending_ = false;
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    if (!payoutSettled_)
        data->SetPlayerCoins(data->PlayerCoins() + static_cast<float>(pendingCoins_));
    // Stays true until the next opening starts, so a count-up that begins after an early payment
    // knows the balance already holds the coins.
    payoutSettled_ = true;
    // Repeated here because an early settlement can come before OnAnimationCompleted; otherwise a
    // paid advert opening could be used again.
    data->sessionData.isCoinCaseAvailableAfterAd = false;
    data->SaveFile();
}

void CoinCaseController::OnEnable() {
    Init();
    if (caseOpeningVisualController) {
        caseOpeningVisualController->OnAnimationStart.Add(this, [this] { OnAnimationStarted(); });
        caseOpeningVisualController->OnAnimationComplete.Add(this,
                                                             [this] { OnAnimationCompleted(); });
    }
    // Hidden up front because ApplyAvailability leaves this button untouched when the case cools
    // down with no advert to offer.
    SetIsWatchAdButtonEnabled(false);
    SetIsOpenAfterAdButtonEnabled(false);
    if (resultText) resultText->gameObject().SetActive(false);
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->OnRewardGranted.Add(this, [this] { OnRewardGranted(); });
    EvaluateCaseAvailability();
}

void CoinCaseController::OnDisable() {
    if (caseOpeningVisualController) {
        caseOpeningVisualController->OnAnimationStart.Remove(this);
        caseOpeningVisualController->OnAnimationComplete.Remove(this);
    }
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
    // The count-up's completion would have made the payment, so once it is cancelled the call
    // below has to do it.
    if (countUpTween_ != 0) engine::Tweens::Cancel(countUpTween_);
    countUpTween_ = 0;
    SettlePendingPayout();
}

void CoinCaseController::OnAppPause(bool paused) {
    // Pays at once, as the app may not come back; if it does, the strip and count-up can go on
    // without paying twice.
    if (paused) SettlePendingPayout();
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo
