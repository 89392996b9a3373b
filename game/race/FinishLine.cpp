#include "game/race/FinishLine.h"

#include "engine/render/TrailRenderer.h"
#include "game/frame/GameManager.h"

void FinishLine::OnFirstFrame() {
    if (trailRenderer) trailRenderer->time = time;
    StartRoutine(moveSecondPlace());
}

engine::Routine FinishLine::moveSecondPlace() {
    if (endT) transform().SetPosition(endT->position());
    co_await GameManager::Instance->YieldPool->yielder_ten;
    StartRoutine(moveFirstPlace());
}

engine::Routine FinishLine::moveFirstPlace() {
    if (startT) transform().SetPosition(startT->position());
    co_await GameManager::Instance->YieldPool->yielder_ten;
    StartRoutine(moveSecondPlace());
}
