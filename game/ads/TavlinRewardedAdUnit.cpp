/*
 * Keeps one advert slot filled through a cycle of requests: a successful load stores the advert
 * and hooks its closing events, a failed one schedules another request, and the end of a showing
 * starts the next. _keywordsFailed carries the outcome of one attempt into the next. Network
 * callbacks hold the unit weakly, while the timed retry holds it strongly and runs on the manager.
 * A shared_ptr must own the unit before StartWorking, or the weak pointers are empty and every
 * load result is dropped.
 */
#include "game/ads/TavlinRewardedAdUnit.h"

#include <cxxabi.h>

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "game/ads/TavlinAdManager.h"

std::string RewardedUnitClassName(std::type_index kind) {
    int status = 0;
    // With a null buffer the result is allocated by malloc, so it is copied into a string and
    // released with free; on failure it is null, which free accepts.
    char* demangled = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : kind.name();
    std::free(demangled);
    return name;
}

TavlinRewardedAdUnit::~TavlinRewardedAdUnit() = default;

void TavlinRewardedAdUnit::StartWorking() {
    RequestRewarded();
}

void TavlinRewardedAdUnit::GrantReward() {
    OnEarnedReward();
}

void TavlinRewardedAdUnit::RequestRewarded() {
    // Released before the network check, so the unit reports no advert from here until a load
    // succeeds.
    if (_loadedRewardedAd) {
        _loadedRewardedAd->Destroy();
        _loadedRewardedAd.reset();
    }
    engine::AdvertService* network = engine::GetAdvertService();
    if (network == nullptr) return;

    engine::AdRequest request;
    if (!_keywordsFailed && !keywords.empty())
        request.keywords.insert(keywords.begin(), keywords.end());

    std::weak_ptr<TavlinRewardedAdUnit> weak = weak_from_this();
    network->LoadRewardedAd(
        unitId, request,
        [weak](std::shared_ptr<engine::RewardedAd> ad, std::optional<engine::AdError> error) {
            auto self = weak.lock();
            if (!self) {
                if (ad) ad->Destroy();
                return;
            }
            if (!ad || error) {
                engine::Log::ErrorF("{} Rewarded ad failed to load an ad with error : {}",
                                    TavlinAdManager::DEBUG_PREFIX,
                                    error ? error->ToString() : std::string());
                if (ad) ad->Destroy();
                self->OnAdFailedToLoad(error);
                return;
            }
            // Only one load is in flight in the normal course; should two ever be, the newer
            // advert replaces the older one, which is released rather than left behind.
            if (self->_loadedRewardedAd) self->_loadedRewardedAd->Destroy();
            self->_loadedRewardedAd = std::move(ad);
            // Needs the advert already stored, since it subscribes through _loadedRewardedAd;
            // OnAdLoaded comes last so its listeners find the advert in place.
            self->RegisterRewardedEvents();
            self->OnAdLoaded();
        });
}

void TavlinRewardedAdUnit::RequestRewardedDelayed() {
    if (TavlinAdManager* manager = TavlinAdManager::Instance)
        manager->KickRoutine(CO_RequestRewarded());
}

engine::Routine TavlinRewardedAdUnit::CO_RequestRewarded() {
    // Keeps the unit alive while the routine waits on the manager.
    std::shared_ptr<TavlinRewardedAdUnit> self = shared_from_this();
    co_await _adRequestDelay;
    self->RequestRewarded();
}

void TavlinRewardedAdUnit::RegisterRewardedEvents() {
    std::weak_ptr<TavlinRewardedAdUnit> weak = weak_from_this();
    // The unit owns the advert and the advert keeps this handler, so a strong capture would form a
    // cycle and neither would be freed.
    _loadedRewardedAd->OnAdFullScreenContentClosed.Add(this, [weak] {
        if (auto self = weak.lock()) self->RequestRewarded();
    });
    _loadedRewardedAd->OnAdFullScreenContentFailed.Add(this, [weak](const engine::AdError&) {
        if (auto self = weak.lock()) self->RequestRewarded();
    });
}

void TavlinRewardedAdUnit::OnAdFailedToLoad(const std::optional<engine::AdError>& error) {
    std::string text;
    // Read before it is set, because it still describes the attempt that just failed: a first
    // failure reports "with keywords", the retry 10 seconds later "without".
    if (_keywordsFailed) {
        text = fmt::format("{0} Rewarded ad {1} failed to load without keywords ",
                           TavlinAdManager::DEBUG_PREFIX, ClassName());
    } else {
        _keywordsFailed = true;
        text = fmt::format("{0} Rewarded ad {1} failed to load with keywords ",
                           TavlinAdManager::DEBUG_PREFIX, ClassName());
    }
    if (error) text += error->ToString();
    if (engine::AnalyticsService* analytics = engine::GetAnalyticsService())
        analytics->NewErrorEvent(engine::AnalyticsSeverity::Info, text);
    RequestRewardedDelayed();
}

void TavlinRewardedAdUnit::OnAdLoaded() {
    // The request after this advert's showing carries keywords again, even if this load succeeded
    // without them.
    _keywordsFailed = false;
    if (TavlinAdManager* manager = TavlinAdManager::Instance) manager->OnAnAdLoaded.Invoke();
}
