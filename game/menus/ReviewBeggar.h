#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/services/Review.h"
#include "engine/time/Routine.h"

class LevelManager;

// Asks the platform's in-app review for its dialog, once per run: after the player's third
// first-place finish in the run. It lives for the whole run beside the game manager and counts
// the finishes of each level it sees end.
class ReviewBeggar : public engine::Component {
  public:
    // Scene data without behaviour.
    engine::Ref<engine::GameObject> customReviewPanel;
    // First-place finishes in a run before the review flow is asked for.
    int winsBeforeAsking = 3;

    int firstPlaceFinishes() const { return wins_; }
    // Whether the review flow has been asked for in this run.
    bool requested() const { return requested_; }
    // The ticket between the request and its launch; empty otherwise.
    const std::optional<engine::ReviewInfo>& playReviewInfo() const { return _playReviewInfo; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    engine::Routine COR_RequestFlow();
    engine::Routine COR_LaunchFlow();

    engine::ReviewService* _reviewManager = nullptr;
    std::optional<engine::ReviewInfo> _playReviewInfo;
    engine::Ref<LevelManager> counted_;
    int wins_ = 0;
    bool requested_ = false;
};
