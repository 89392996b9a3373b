/*
 * Brings rewarded adverts up through a chain of callbacks: consent update, consent form, network
 * start, unit registration, each link starting the next only on success. From then on units are
 * looked up by their runtime class to check or show an advert. An earned reward waits in Reward
 * until the app resumes, when it runs once and listeners are told.
 */
#include "game/ads/TavlinAdManager.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "engine/services/Consent.h"

TavlinAdManager* TavlinAdManager::Instance = nullptr;

void TavlinAdManager::OnCreate() {
    if (Instance == nullptr) {
        Instance = this;
    } else if (Instance != this) {
        // A later scene brought a second manager: the first one stays.
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
}

void TavlinAdManager::OnDestroy() {
    // A duplicate destroyed by OnCreate comes through here too and must not clear the pointer to
    // the manager that stays.
    if (Instance == this) Instance = nullptr;
}

void TavlinAdManager::OnFirstFrame() {
    if (Instance != this) return;
    if (!rewardsContainer) rewardsContainer.Reset(gameObject().GetComponent<RewardsContainer>());
    if (!isEnabled) return;

    engine::ConsentService* consent = engine::GetConsentService();
    if (consent == nullptr || engine::GetAdvertService() == nullptr) {
        engine::Log::InfoF("{} No advert or consent service in this run; adverts are off",
                           DEBUG_PREFIX);
        return;
    }
    // The answer may arrive after the manager is gone, so the callback holds a Ref it can test
    // instead of a bare this.
    engine::Ref<TavlinAdManager> self(this);
    consent->RequestConsentInfoUpdate([self](std::optional<engine::FormError> error) {
        if (!self) return;
        if (error) {
            engine::Log::ErrorF("{} Consent information update failed with error: {}", DEBUG_PREFIX,
                                error->message);
            return;
        }
        self->AfterConsentUpdate();
    });
}

void TavlinAdManager::AfterConsentUpdate() {
    engine::Ref<TavlinAdManager> self(this);
    engine::GetConsentService()->LoadAndShowConsentFormIfRequired(
        [self](std::optional<engine::FormError> error) {
            if (!self) return;
            if (error) {
                engine::Log::ErrorF("{} Consent form failed with error: {}", DEBUG_PREFIX,
                                    error->message);
                return;
            }
            self->AfterConsentForm();
        });
}

void TavlinAdManager::AfterConsentForm() {
    engine::ConsentService* consent = engine::GetConsentService();
    engine::AdvertService* network = engine::GetAdvertService();
    // A form that ends without an error does not by itself permit adverts. Without permission the
    // network is not started here and no unit gets registered.
    if (consent == nullptr || network == nullptr || !consent->CanRequestAds()) return;
    engine::Ref<TavlinAdManager> self(this);
    network->Initialize([self] {
        if (self) self->RegisterUnits();
    });
}

void TavlinAdManager::RegisterUnits() {
    for (const auto& unit : rewardedAdUnits) {
        if (!unit) continue;
        const auto& object = *unit;
        // typeid on a reference to a polymorphic object yields its most derived class, which is
        // the key the templated lookups build with typeid(Unit).
        const std::type_index kind(typeid(object));
        if (_rewardedAdDictionary.count(kind) != 0) {
            // One placement per class: a second unit of a class stays unregistered, and the
            // units after it still start.
            engine::Log::WarningF("{} A second rewarded ad unit of type {} was not registered",
                                  DEBUG_PREFIX, unit->ClassName());
            continue;
        }
        _rewardedAdDictionary.emplace(kind, unit);
        unit->StartWorking();
    }
}

TavlinRewardedAdUnit* TavlinAdManager::RegisteredUnit(std::type_index kind) const {
    auto it = _rewardedAdDictionary.find(kind);
    return it == _rewardedAdDictionary.end() ? nullptr : it->second.get();
}

// A registered unit whose advert is not ready gives a quiet false. An unregistered kind, which
// means every kind until RegisterUnits has run, is also logged and sent to analytics on each call.
bool TavlinAdManager::IsRewardedAdAvailableOfType(std::type_index kind) {
    if (TavlinRewardedAdUnit* unit = RegisteredUnit(kind)) {
        const auto& ad = unit->LoadedRewardedAd();
        return ad && ad->CanShowAd();
    }
    const std::string text = fmt::format(
        "{0} No rewarded ad unit of type {1} found in dictionary while checking if ad is "
        "available",
        DEBUG_PREFIX, RewardedUnitClassName(kind));
    engine::Log::Info(text);
    if (engine::AnalyticsService* analytics = engine::GetAnalyticsService())
        analytics->NewErrorEvent(engine::AnalyticsSeverity::Error, text);
    return false;
}

void TavlinAdManager::ShowRewardedAdOfType(std::type_index kind) {
    TavlinRewardedAdUnit* unit = RegisteredUnit(kind);
    if (unit == nullptr || !unit->LoadedRewardedAd()) {
        engine::Log::WarningF("{} No loaded rewarded ad of type {} to show", DEBUG_PREFIX,
                              RewardedUnitClassName(kind));
        return;
    }
    // The unit holds the advert, so a strong pointer in the advert's callback could keep the two
    // alive through each other.
    std::weak_ptr<TavlinRewardedAdUnit> weak = unit->weak_from_this();
    unit->LoadedRewardedAd()->Show([weak](const engine::AdReward&) {
        if (auto u = weak.lock()) u->GrantReward();
    });
}

void TavlinAdManager::OnAppPause(bool paused) {
    if (paused || !Reward) return;
    // Taken out before it runs, so that it runs once however the app comes back.
    RewardDelegate reward = std::move(Reward);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // the test above could pass again on the next resume.
    Reward = nullptr;
    reward();
    // Raised after the reward, so listeners such as the blue case read the state it left behind.
    OnRewardGranted.Invoke();
}
