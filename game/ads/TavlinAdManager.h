#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/ads/RewardsContainer.h"
#include "game/ads/TavlinRewardedAdUnit.h"

// A reward left by a unit whose advert was watched to the end; empty when none is pending.
using RewardDelegate = std::function<void()>;

// The single, app-lifetime owner of the game's rewarded adverts. At start it asks for the
// player's advertising consent, starts the advert network once consent allows adverts,
// registers the rewarded ad units by their class and lets each start loading. Screens ask it
// whether an advert of a kind is ready and ask it to show one; the reward the player earns is
// left here as a pending reward and runs when the app comes back after the full-screen advert,
// followed by OnRewardGranted.
class TavlinAdManager : public engine::Component {
  public:
    static constexpr const char* DEBUG_PREFIX = "@Tavlin Ad Manager:";

    // The one live manager; set at the creation of the first one.
    static TavlinAdManager* Instance;

    // When false, the manager neither asks for consent nor starts the advert network.
    bool isEnabled = true;
    // Taken from the manager's own object on its first frame when not set.
    engine::Ref<RewardsContainer> rewardsContainer;
    // The units to register, in order.
    std::vector<std::shared_ptr<TavlinRewardedAdUnit>> rewardedAdUnits;

    // Bonus multiplier of the end-of-race bonus advert, written by the end-of-race screen.
    std::int32_t RewardAmount = 0;
    // Lowered by one on every retry of a level.
    std::int32_t GameCounter = 0;
    // Raised whenever any unit has loaded an advert.
    engine::Event<> OnAnAdLoaded;
    // The pending reward.
    RewardDelegate Reward;
    // Raised right after a pending reward has run.
    engine::Event<> OnRewardGranted;

    // Whether a unit of this kind is registered and holds an advert that can be shown now.
    bool IsRewardedAdAvailableOfType(std::type_index kind);
    template <typename Unit>
    bool IsRewardedAdAvailableOfType() {
        return IsRewardedAdAvailableOfType(typeid(Unit));
    }
    // Shows the loaded advert of the unit of this kind; check availability first. A kind that
    // is not available is logged and shows nothing.
    void ShowRewardedAdOfType(std::type_index kind);
    template <typename Unit>
    void ShowRewardedAdOfType() {
        ShowRewardedAdOfType(typeid(Unit));
    }

    // Runs a routine on the manager's object, which survives scene loads. The units, which have
    // no object of their own, run their timed retries here.
    engine::RoutineHandle KickRoutine(engine::Routine routine) {
        return StartRoutine(std::move(routine));
    }

    // The registered unit of a kind, or nothing.
    TavlinRewardedAdUnit* RegisteredUnit(std::type_index kind) const;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

  private:
    void AfterConsentUpdate();
    void AfterConsentForm();
    void RegisterUnits();

    std::map<std::type_index, std::shared_ptr<TavlinRewardedAdUnit>> _rewardedAdDictionary;
};
