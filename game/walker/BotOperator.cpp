/*
 * On its first frame the bot takes a free race slot and starts two routines. One asks for legs a
 * single time after a random pause; the other samples the body's position and starts a fresh
 * request, without the pause, when progress is poor. Both end in the walker's RequestParts, and
 * the recording index kept by the race controller links the choices of the bots.
 */
#include "game/walker/BotOperator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/time/Random.h"
#include "game/frame/GameManager.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegLibrary.h"
#include "game/walker/WalkerRace.h"

namespace {

// The exact float comparisons hold because callers pass these same literals; without a pool, or
// for another length, the wait is made fresh.
engine::WaitForSeconds SharedWait(float seconds) {
    GameManager* gm = GameManager::Instance;
    const YieldPool* pool = gm ? gm->YieldPool.Get() : nullptr;
    if (pool) {
        if (seconds == 0.5f) return pool->yielder_half;
        if (seconds == 1.0f) return pool->yielder_one;
        if (seconds == 2.0f) return pool->yielder_two;
        if (seconds == 5.0f) return pool->yielder_five;
    }
    return engine::WaitForSeconds{seconds};
}

}  // namespace

void BotOperator::OnFirstFrame() {
    if (WalkerRace* race = CurrentWalkerRace(); race && machine) {
        // Slot 2 goes first. With both slots taken the bot stays unsettled and untagged, but its
        // routines still start.
        if (!race->WalkerInSlot(2)) {
            race->SetWalkerInSlot(2, machine.Get());
            settled = true;
            if (machine->mainBody) machine->mainBody->gameObject().SetTag("player2");
        } else if (!settled && !race->WalkerInSlot(3)) {
            race->SetWalkerInSlot(3, machine.Get());
            settled = true;
            if (machine->mainBody) machine->mainBody->gameObject().SetTag("player3");
        }
    }
    StartRoutine(RequestLegs(false));
    StartRoutine(StuckDetection());
}

engine::Routine BotOperator::RequestLegs(bool immediate) {
    // A first request hesitates 0, 0.5, 1 or 2 s with equal chances.
    const int a = engine::Random::Range(0, 4);
    if (!immediate && a != 0) {
        const engine::WaitForSeconds wait = SharedWait(a == 1 ? 0.5f : a == 2 ? 1.0f : 2.0f);
        co_await wait;
    }
    WalkerRace* race = CurrentWalkerRace();
    GameManager* gm = GameManager::Instance;
    LegLibrary* library = gm ? gm->LegLibrary.Get() : nullptr;
    if (!race || !library || !machine) co_return;

    // The first bot of a level takes a random recording and stores its index;
    // while the stored index is not 0, every later request takes recording 0.
    int index = 0;
    if (int& shared = race->FirstBotRecording(); shared == 0) {
        // A draw of 17 is stored and used here, and the next request keeps index 0; a draw of 0
        // leaves the next request to draw again.
        index = engine::Random::Range(0, 49);
        shared = index;
    }
    if (index >= static_cast<int>(library->records.size())) {
        engine::Log::ErrorF("BotOperator: the leg library has no recording {}", index);
        co_return;
    }
    machine->RequestParts(library->records[index].worldPositions);
}

engine::Routine BotOperator::StuckDetection() {
    for (;;) {
        const engine::WaitForSeconds wait = SharedWait(5.0f);
        co_await wait;
        WalkerRace* race = CurrentWalkerRace();
        if (!machine || !machine->mainBody) continue;
        // Moving from x 40 to 47 gives -7, which is above -10 and brings new legs; 40 to 55 gives
        // -15 and does not.
        const glm::vec3 now = machine->mainBody->position();
        if (race && race->Racing() && previousStuckCheckPos != glm::vec3(0.0f)) {
            // Less than 10 units forward in 5 s, or pushed back: new legs at once.
            if (previousStuckCheckPos.x - now.x > -10.0f) StartRoutine(RequestLegs(true));
        }
        previousStuckCheckPos = now;
    }
}
