/*
 * Watches the current level every frame, counts races won and, at the set number of wins, starts
 * the platform's review flow. COR_RequestFlow obtains a ticket, keeps it in _playReviewInfo and
 * starts COR_LaunchFlow, which uses it up. Both wait on a shared Operation that the service's
 * callback completes.
 */
#include "game/menus/ReviewBeggar.h"

#include <memory>

#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/LevelManager.h"

namespace {

// A service call the routine waits on until its completion has run.
template <typename Result>
struct Operation {
    bool done = false;
    Result result{};
};

}  // namespace

void ReviewBeggar::OnFirstFrame() {
    _reviewManager = engine::GetReviewService();
}

void ReviewBeggar::OnFrame() {
    GameManager* gm = GameManager::Instance;
    LevelManager* level = gm && gm->Refs ? gm->Refs->LevelManager.Get() : nullptr;
    // Each race counts once, when it has ended.
    if (!level || level->gameState != GameState::Ended || counted_.Get() == level) return;
    // The level stays in the Ended state for many frames, so it is remembered before the placement
    // is checked; otherwise one win would count again every frame.
    counted_.Reset(level);
    if (level->GetPlayerPlacement() != 1) return;
    ++wins_;
    if (wins_ >= winsBeforeAsking && !requested_) {
        // Set before the request starts and not cleared here, so a failed request is not repeated.
        // With a limit of 3, the third win asks and the fourth does not.
        requested_ = true;
        StartRoutine(COR_RequestFlow());
    }
}

engine::Routine ReviewBeggar::COR_RequestFlow() {
    if (_reviewManager == nullptr) co_return;
    using Answer = std::pair<std::optional<engine::ReviewInfo>, std::optional<engine::ReviewError>>;
    // Shared with the callback, so the result still has a valid place to go if the routine ends
    // first.
    auto request = std::make_shared<Operation<Answer>>();
    _reviewManager->RequestReviewFlow(
        [request](std::optional<engine::ReviewInfo> info, std::optional<engine::ReviewError> e) {
            request->result = {info, e};
            // Set after the result, because this flag lets the routine go on to read it.
            request->done = true;
        });
    {
        const engine::WaitUntil answered{[request] { return request->done; }};
        co_await answered;
    }
    // On an error nothing more happens.
    if (request->result.second || !request->result.first) co_return;
    _playReviewInfo = request->result.first;
    StartRoutine(COR_LaunchFlow());
}

engine::Routine ReviewBeggar::COR_LaunchFlow() {
    if (_reviewManager == nullptr || !_playReviewInfo) co_return;
    auto launch = std::make_shared<Operation<std::optional<engine::ReviewError>>>();
    _reviewManager->LaunchReviewFlow(*_playReviewInfo,
                                     [launch](std::optional<engine::ReviewError> e) {
                                         launch->result = e;
                                         launch->done = true;
                                     });
    {
        const engine::WaitUntil over{[launch] { return launch->done; }};
        co_await over;
    }
    // A ticket is good for one launch, whatever came of it.
    _playReviewInfo.reset();
}
