/*
 * Plays an advert network whose outcomes are queued by a test. A load takes its outcome when it is
 * asked for, and the answer then goes through Answer, which posts or holds it. Adverts share the
 * network's showing_ pointer, which allows one on screen at a time, and they keep a reference to
 * the network, so it must outlive their use.
 */
#include "engine/services/ScriptedAdverts.h"

#include <utility>

namespace engine {

ScriptedRewardedAd::ScriptedRewardedAd(ScriptedAdverts& network, std::string unitId,
                                       AdRequest request)
    : network_(network), unitId_(std::move(unitId)), request_(std::move(request)) {}

bool ScriptedRewardedAd::CanShowAd() const {
    return showable && !destroyed_ && !shown_ && network_.showing_ == nullptr;
}

void ScriptedRewardedAd::Show(EarnedReward earned) {
    ++shows_;
    // The posted event holds this shared pointer, keeping the advert alive until it runs; the
    // advert must therefore already be owned by a shared_ptr.
    auto self = shared_from_this();
    if (!CanShowAd()) {
        network_.post_([self] {
            self->OnAdFullScreenContentFailed.Invoke(AdError{2, "The advert is not ready"});
        });
        return;
    }
    // Stays true after closing, so an advert can be shown once only.
    shown_ = true;
    showing_ = true;
    earned_ = std::move(earned);
    network_.showing_ = this;
    if (network_.setAppPaused_) network_.setAppPaused_(true);
}

void ScriptedRewardedAd::EarnReward(AdReward reward) {
    if (!showing_ || !earned_) return;
    // Taking the handler out means a second call pays nothing. Close also clears it, so a reward
    // must be earned before closing.
    auto handler = std::exchange(earned_, nullptr);
    network_.post_([handler, reward] { handler(reward); });
}

void ScriptedRewardedAd::Close() {
    if (!showing_) return;
    showing_ = false;
    earned_ = nullptr;
    if (network_.showing_ == this) network_.showing_ = nullptr;
    auto self = shared_from_this();
    network_.post_([self] { self->OnAdFullScreenContentClosed.Invoke(); });
    if (network_.setAppPaused_) network_.setAppPaused_(false);
}

void ScriptedRewardedAd::FailToShow(AdError error) {
    // The app is resumed only if this advert had paused it; the failure event is posted either
    // way.
    const bool wasShowing = showing_;
    showing_ = false;
    earned_ = nullptr;
    if (network_.showing_ == this) network_.showing_ = nullptr;
    auto self = shared_from_this();
    network_.post_([self, error] { self->OnAdFullScreenContentFailed.Invoke(error); });
    if (wasShowing && network_.setAppPaused_) network_.setAppPaused_(false);
}

ScriptedAdverts::ScriptedAdverts(MainLoopPost post, std::function<void(bool)> setAppPaused)
    : post_(std::move(post)), setAppPaused_(std::move(setAppPaused)) {}

void ScriptedAdverts::ReleaseAnswers(std::size_t count) {
    if (count == 0 || count > held_.size()) count = held_.size();
    // The count is capped first: with 3 held, asking for 5 posts 3. Turning holding off does not
    // empty the queue; only this method does.
    for (std::size_t i = 0; i < count; ++i) {
        post_(std::move(held_.front()));
        held_.pop_front();
    }
}

std::shared_ptr<ScriptedRewardedAd> ScriptedAdverts::LatestAd(const std::string& unitId) const {
    for (auto it = ads.rbegin(); it != ads.rend(); ++it)
        if ((*it)->unitId() == unitId) return *it;
    return nullptr;
}

void ScriptedAdverts::Answer(std::function<void()> answer) {
    if (holding_) {
        held_.push_back(std::move(answer));
    } else {
        post_(std::move(answer));
    }
}

void ScriptedAdverts::Initialize(InitializeDone done) {
    ++initializeCalls;
    Answer([done = std::move(done)] {
        if (done) done();
    });
}

void ScriptedAdverts::LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                     LoadDone done) {
    loads.push_back({unitId, request.keywords});
    std::optional<AdError> error = defaultLoad;
    // A scripted result is used up even when nextLoadGivesNothing then overrides it.
    if (!loadResults.empty()) {
        error = loadResults.front();
        loadResults.pop_front();
    }
    if (std::exchange(nextLoadGivesNothing, false)) {
        Answer([done = std::move(done)] { done(nullptr, std::nullopt); });
        return;
    }
    if (error) {
        Answer([done = std::move(done), e = *error] { done(nullptr, e); });
        return;
    }
    auto ad = std::make_shared<ScriptedRewardedAd>(*this, unitId, request);
    ads.push_back(ad);
    Answer([done = std::move(done), ad] { done(ad, std::nullopt); });
}

}  // namespace engine
