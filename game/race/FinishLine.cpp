#include "game/race/FinishLine.h"

#include "engine/render/TrailRenderer.h"
#include "game/frame/GameManager.h"

void FinishLine::OnFirstFrame() {
    if (trailRenderer) trailRenderer->time = time;
    StartRoutine(moveSecondPlace());
}

engine::Routine FinishLine::moveSecondPlace() {
    if (endT) transform().SetPosition(endT->position());
    // Wait on a named object: g++ 12 mishandles temporaries inside a co_await operand.
    const auto& wait = GameManager::Instance->YieldPool->yielder_ten;
    co_await wait;
    StartRoutine(moveFirstPlace());
}

engine::Routine FinishLine::moveFirstPlace() {
    if (startT) transform().SetPosition(startT->position());
    // Wait on a named object: g++ 12 mishandles temporaries inside a co_await operand.
    const auto& wait = GameManager::Instance->YieldPool->yielder_ten;
    co_await wait;
    StartRoutine(moveSecondPlace());
}
