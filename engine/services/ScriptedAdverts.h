#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/Adverts.h"
#include "engine/services/GameServices.h"

namespace engine {

class ScriptedAdverts;

// An advert of the scripted network. The test plays the player: EarnReward, Close, or the
// network: FailToShow.
class ScriptedRewardedAd final : public RewardedAd,
                                 public std::enable_shared_from_this<ScriptedRewardedAd> {
  public:
    ScriptedRewardedAd(ScriptedAdverts& network, std::string unitId, AdRequest request);

    const std::string& unitId() const { return unitId_; }
    const AdRequest& request() const { return request_; }
    bool destroyed() const { return destroyed_; }
    bool showing() const { return showing_; }
    int shows() const { return shows_; }

    // Whether CanShowAd may say yes (a loaded advert can expire, for instance).
    bool showable = true;

    // The player has watched long enough: the earned-reward handler runs (on the main loop).
    void EarnReward(AdReward reward = {});
    // The player closes the advert: OnAdFullScreenContentClosed (on the main loop).
    void Close();
    // The network cannot show it: OnAdFullScreenContentFailed (on the main loop).
    void FailToShow(AdError error = {1, "The advert failed to show"});

    void Destroy() override { destroyed_ = true; }
    bool CanShowAd() const override;
    void Show(EarnedReward earned) override;

  private:
    ScriptedAdverts& network_;
    std::string unitId_;
    AdRequest request_;
    EarnedReward earned_;
    bool destroyed_ = false;
    bool showing_ = false;
    bool shown_ = false;
    int shows_ = 0;
};

// An advert network that answers as a test scripts it: loads that fail or succeed in order,
// answers held back and released later, and every request recorded. Showing an advert pauses
// the app through `setAppPaused` (when given) and closing it resumes the app, as a real
// network's full-screen advert does.
class ScriptedAdverts final : public AdvertService {
  public:
    explicit ScriptedAdverts(MainLoopPost post, std::function<void(bool)> setAppPaused = {});

    // --- the script ---
    // Results of the next loads, in order (nothing = an advert); after them, `defaultLoad`.
    std::deque<std::optional<AdError>> loadResults;
    std::optional<AdError> defaultLoad;
    // Set for the next load only: answers that one with no advert and no error object.
    bool nextLoadGivesNothing = false;

    // While held, answers wait in a queue instead of being posted.
    void HoldAnswers(bool hold) { holding_ = hold; }
    std::size_t HeldAnswers() const { return held_.size(); }
    // Posts the oldest `count` held answers (all when count is 0).
    void ReleaseAnswers(std::size_t count = 0);

    // --- what the game asked ---
    int initializeCalls = 0;
    struct Load {
        std::string unitId;
        std::set<std::string> keywords;
    };
    std::vector<Load> loads;
    // Every advert handed out, oldest first.
    std::vector<std::shared_ptr<ScriptedRewardedAd>> ads;
    // The newest advert handed out for a placement, or nothing.
    std::shared_ptr<ScriptedRewardedAd> LatestAd(const std::string& unitId) const;
    // The advert on the screen now, or nothing.
    ScriptedRewardedAd* Showing() const { return showing_; }

    // --- AdvertService ---
    void Initialize(InitializeDone done) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                        LoadDone done) override;

  private:
    friend class ScriptedRewardedAd;
    void Answer(std::function<void()> answer);

    MainLoopPost post_;
    std::function<void(bool)> setAppPaused_;
    bool holding_ = false;
    std::deque<std::function<void()>> held_;
    ScriptedRewardedAd* showing_ = nullptr;
};

}  // namespace engine
