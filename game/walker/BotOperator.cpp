/*
 * Plays for a walker that no person controls. On the first frame it takes a free place in the
 * level and starts two routines: RequestLegs picks a recorded stroke and passes it to the walker's
 * RequestParts, and StuckDetection loops on, comparing positions and starting RequestLegs again
 * when the bot is too slow. The recording index kept in the level is shared by its bots, so one
 * bot's draw affects what the others get.
 */
#include "game/walker/BotOperator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/time/Random.h"
#include "game/frame/GameManager.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegLibrary.h"

namespace {

LevelManager* Level() {
    GameManager* gm = GameManager::Instance;
    return (gm && gm->Refs) ? gm->Refs->LevelManager.Get() : nullptr;
}

engine::WaitForSeconds SharedWait(float seconds) {
    GameManager* gm = GameManager::Instance;
    const YieldPool* pool = gm ? gm->YieldPool.Get() : nullptr;
    if (pool) {
        // Exact comparison works here because 0.5, 1, 2 and 5 have exact float values; any other
        // time gets a wait of its own.
        if (seconds == 0.5f) return pool->yielder_half;
        if (seconds == 1.0f) return pool->yielder_one;
        if (seconds == 2.0f) return pool->yielder_two;
        if (seconds == 5.0f) return pool->yielder_five;
    }
    return engine::WaitForSeconds{seconds};
}

}  // namespace

void BotOperator::OnFirstFrame() {
    if (LevelManager* level = Level(); level && machine) {
        // The first bot to get here becomes player2 and the next player3. A further bot gets no
        // place or tag but still starts both routines.
        if (!level->player2) {
            level->player2 = machine;
            settled = true;
            if (machine->mainBody) machine->mainBody->gameObject().SetTag("player2");
        } else if (!settled && !level->player3) {
            level->player3 = machine;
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
    // Looked up after the wait, because up to 2 s may have passed since the request.
    LevelManager* level = Level();
    GameManager* gm = GameManager::Instance;
    LegLibrary* library = gm ? gm->LegLibrary.Get() : nullptr;
    if (!level || !library || !machine) co_return;

    // The first bot of a level takes a random recording and stores its index;
    // while the stored index is not 0, every later request takes recording 0.
    int index = 0;
    if (level->firstBotRandomLeg == 0) {
        index = engine::Random::Range(0, 49);
        // A draw of 0 leaves the stored index at 0, so the next request draws again. After a draw
        // of 17, this request uses recording 17 and later ones use 0.
        level->firstBotRandomLeg = index;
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
        LevelManager* level = Level();
        // The wait stands at the head of the loop, so skipping a round still costs 5 s and cannot
        // spin.
        if (!machine || !machine->mainBody) continue;
        const glm::vec3 now = machine->mainBody->position();
        // Forward is +x. From x = 100, reaching 105 gives -5, which is above -10 and brings new
        // legs; reaching 112 gives -12 and keeps the old ones.
        if (level && level->gameState == GameState::Playing &&
            previousStuckCheckPos != glm::vec3(0.0f)) {
            // Less than 10 units forward in 5 s, or pushed back: new legs at once.
            if (previousStuckCheckPos.x - now.x > -10.0f) StartRoutine(RequestLegs(true));
        }
        // Stored whatever the game state, so a check compares with the position one round earlier.
        previousStuckCheckPos = now;
    }
}
