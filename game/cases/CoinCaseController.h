#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/cases/CaseController.h"
#include "game/cases/EndGameUICoinManager.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Demo {

// The free coin case: one opening per minuteIntervalToOpen minutes, and while it cools down one
// more opening for watching an advert, at most once per withAdMinuteIntervalToOpen minutes.
// When the strip stops, coins burst towards the balance, the balance label counts up and the
// coins are added and saved.
class CoinCaseController : public Base::CaseController {
  public:
    std::int32_t minuteIntervalToOpen = 0;
    std::int32_t withAdMinuteIntervalToOpen = 0;
    engine::Ref<EndGameUICoinManager> endGameUICoinManager;
    // The balance label that counts up.
    engine::Ref<engine::Text> balanceText;
    engine::Ref<engine::Button> actionButton;
    engine::Ref<engine::Button> watchAdButton;
    engine::Ref<engine::Button> openAfterAdButton;
    // "Open" or the time left.
    engine::Ref<engine::Text> actionButtonText;
    // Optional: tells what the last opening paid, from the moment its strip stops until the
    // next opening starts or the panel closes.
    engine::Ref<engine::Text> resultText;

    void SetIsActionButtonInteractable(bool value);
    void SetIsWatchAdButtonEnabled(bool value);
    void SetIsOpenAfterAdButtonEnabled(bool value);
    std::int32_t MinuteIntervalToOpen() const { return minuteIntervalToOpen; }
    // The save record's last free opening (ticks) as of the last IsCaseOnCooldown.
    std::int64_t LastTimeDailyCoinCaseOpened() const { return _lastTimeDailyCoinCaseOpened; }

    // Whether the free opening still cools down (reads the save record afresh).
    bool IsCaseOnCooldown();
    // Whether the advert still cools down (reads the save record afresh).
    bool IsWatchAdOnCooldown();
    // Whether an advert has earned an extra opening in this run.
    bool IsCoinCaseAvailableAfterAd() const;
    // Sets the buttons and the label; starts the countdown while the case cools down and no
    // advert is offered.
    void EvaluateCaseAvailability();
    // Asks for the advert (watchAdButton); its cooldown starts now.
    void WatchAd();

    // The controls that show the case's state: the case's own, or its card's.
    struct Controls {
        engine::Button* action = nullptr;
        engine::Button* watchAd = nullptr;
        engine::Button* openAfterAd = nullptr;
        engine::Text* label = nullptr;
    };
    // The evaluation's steps on a set of controls; true when the case cools down with no
    // advert to offer, so the countdown is to start.
    bool ApplyAvailability(const Controls& controls);
    // One tick of a countdown: writes the time left (from the opening cached by the last
    // IsCaseOnCooldown) into label; true once the interval has passed.
    bool CountdownTick(engine::Text* label) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnAppPause(bool paused) override;

    // Coins of an opening that has started and not yet been paid (0 when none; tests).
    std::int32_t PendingPayout() const { return payoutPending_ ? pendingCoins_ : 0; }

  private:
    Controls OwnControls() const;
    void OnRewardGranted();
    void OnAnimationStarted();
    void OnAnimationCompleted();
    engine::Routine CO_Countdown();
    engine::Routine CO_StartCountingCoins();
    void UICountCoinsCollected();
    // Pays an opening that has started and is not yet paid, and saves: the coins are never lost
    // when the screen closes or the app goes away during the strip or the count-up.
    void SettlePendingPayout();

    std::int32_t _coinAmountToAdd = 0;
    // Real time, like the strip: the screen works over the frozen end-of-race panel too.
    const engine::WaitForSecondsRealtime _countCoinsDelay{1.0f};
    const engine::WaitForSecondsRealtime _countdownInterval{1.0f};
    std::int64_t _lastTimeDailyCoinCaseOpened = 0;
    std::int64_t _lastTimeDailyCoinCaseOpenedWithAd = 0;

    bool payoutPending_ = false;
    bool payoutSettled_ = false;
    std::int32_t pendingCoins_ = 0;
    std::uint64_t countUpTween_ = 0;
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
