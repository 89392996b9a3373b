#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Event.h"

namespace engine {

// Why an advert could not be loaded or shown.
struct AdError {
    int code = 0;
    std::string message;

    // The text form used in log lines and analytics events: "<message> (code <code>)".
    std::string ToString() const;
};

// What the player earns by watching a rewarded advert to its end.
struct AdReward {
    std::string type = "reward";
    double amount = 1.0;
};

// What a load asks for: targeting keywords, none for an untargeted request.
struct AdRequest {
    std::set<std::string> keywords;
};

// One loaded rewarded advert. It can be shown once; after it closes (or fails to show) it is
// spent and its owner destroys it and loads the next one.
//
// The events are raised on the main loop. An owner may destroy the advert from inside them.
class RewardedAd {
  public:
    using EarnedReward = std::function<void(const AdReward&)>;

    virtual ~RewardedAd() = default;

    // Releases the advert; it cannot be shown any more.
    virtual void Destroy() = 0;
    // Whether the advert can be shown now (loaded, not shown yet, not destroyed, nothing else
    // on the screen).
    virtual bool CanShowAd() const = 0;
    // Shows the advert full screen. `earned` runs once on the main loop when the player has
    // watched long enough for the reward; closing early never calls it. When the advert
    // cannot be shown, OnAdFullScreenContentFailed is raised instead.
    virtual void Show(EarnedReward earned) = 0;

    // The player closed the advert (with or without the reward).
    Event<> OnAdFullScreenContentClosed;
    // The advert could not be shown.
    Event<const AdError&> OnAdFullScreenContentFailed;
};

// The advert network the game's rewarded adverts come from.
//
// Every completion runs on the main loop, never inside the call that asked for it.
class AdvertService {
  public:
    using InitializeDone = std::function<void()>;
    // An advert, or nothing with an error (the error may be absent too).
    using LoadDone = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

    virtual ~AdvertService() = default;

    // Starts the network once the player's consent allows adverts; `done` follows.
    virtual void Initialize(InitializeDone done) = 0;
    // Loads one rewarded advert for the placement `unitId`.
    virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                LoadDone done) = 0;
};

// The advert service of this run; the program sets it at start, tests set their own. Empty
// until set (the game then has no adverts).
void SetAdvertService(std::shared_ptr<AdvertService> service);
AdvertService* GetAdvertService();

}  // namespace engine
