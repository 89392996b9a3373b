#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "game/cases/CaseController.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Demo {

class ClaimPanel;

// The skin case, bought with coins: each opening costs the case's price, taken when the strip
// starts and saved when it stops; the won skin is then claimed or, when already owned, sold on
// the claim panel. A player who cannot afford it may watch an advert for coins, at most once per
// withAdMinuteIntervalToOpen minutes.
class BlueCaseController : public Base::CaseController {
  public:
    engine::Ref<engine::Button> actionButton;
    engine::Ref<engine::Button> watchAdButton;
    // The open button's label: the price.
    engine::Ref<engine::Text> actionButtonText;
    engine::Ref<ClaimPanel> claimPanel;
    std::int32_t withAdMinuteIntervalToOpen = 0;

    std::int32_t CasePrice() const { return caseConfig ? caseConfig->casePrice : 0; }
    void SetIsActionButtonInteractable(bool value);
    void SetIsWatchAdButtonEnabled(bool value);

    // Sets the open button and the advert button from the balance and the advert's state.
    void EvaluateCaseAvailability();
    // Whether the advert still cools down (reads the save record afresh).
    bool IsWatchAdOnCooldown();
    // Asks for the advert (watchAdButton); its cooldown starts now.
    void WatchAd();

    // The won skin has been claimed or sold (the claim panel tells).
    void OnItemSettled() { itemUnsettled_ = false; }
    // Whether a paid opening's skin is still neither claimed nor sold (tests).
    bool HasUnsettledItem() const { return itemUnsettled_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnAppPause(bool paused) override;

  private:
    void OnAnimationStart();
    void OnAnimationComplete();
    void OnRewardGranted();
    // A paid opening whose skin was neither claimed nor sold when the screen closes or the app
    // goes away: a new skin is claimed for the player, an owned one sold, and the record saved,
    // so the price is never paid for nothing.
    void SettleUnsettledItem();

    std::int64_t _lastTimeBlueCaseWatchAdClaimed = 0;
    bool itemUnsettled_ = false;
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
