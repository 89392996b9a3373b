#include "game/drawing/GuideLineRendererDrawLoop.h"

#include "engine/ui/UILineRenderer.h"
#include "game/frame/GameManager.h"

void GuideLineRendererDrawLoop::StartLooping() {
    StartRoutine(loop());
}

engine::Routine GuideLineRendererDrawLoop::loop() {
    const YieldPool& y = *GameManager::Instance->YieldPool;
    co_await y.yielder_half;
    for (;;) {
        if (indexor >= static_cast<int>(positions.size())) {
            // The renderer keeps showing the whole stroke meanwhile.
            indexor = 0;
            livePosToLoop.clear();
            co_await y.yielder_one;
            co_await y.yielder_pointone;
        } else {
            co_await y.yielder_pointone;
        }
        if (positions.empty()) continue;  // nothing to draw (the waits above keep it idle)
        livePosToLoop.push_back(positions[static_cast<size_t>(indexor)]);
        if (uILineRenderer) uILineRenderer->SetPoints(livePosToLoop);
        ++indexor;
    }
}
