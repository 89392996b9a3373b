/*
 * Decides each frame whether the prompt is up, from the walker's stuck state, its distance since
 * the flag and the board's drawing state. Visibility changes go through Show, which also resets
 * the glow.
 */
#include "game/race/StuckPrompt.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

void StuckPrompt::OnFirstFrame() {
    Show(false);
}

void StuckPrompt::OnFrame() {
    GameManager* gm = GameManager::Instance;
    LevelManager* level = (gm && gm->Refs) ? gm->Refs->LevelManager.Get() : nullptr;
    DWalker* walker = level ? level->player1.Get() : nullptr;
    const double now = engine::Time::time();
    if (!walker || !walker->mainBody || level->gameState != GameState::Playing) {
        Show(false);
        return;
    }
    const float x = walker->mainBody->position().x;
    // Every new flag starts from where the walker was flagged.
    if (walker->counters().stuckFlags != seenFlags_) {
        seenFlags_ = walker->counters().stuckFlags;
        flaggedX_ = x;
    }
    const bool drawing = board && board->drawingInProgress;
    // The frame in which drawing stops starts the quiet time: a stroke ending at 20.0 keeps the
    // prompt down until 21.5 by default.
    if (wasDrawing_ && !drawing) quietUntil_ = now + comebackDelay;
    wasDrawing_ = drawing;

    // Flagged at x = 40, the prompt goes at x = 50 by default, even while isStuck() still holds.
    const bool stuck = walker->isStuck() && x - flaggedX_ < recoveredDistance;
    Show(stuck && !drawing && now >= quietUntil_);
    if (showing_ && glow) {
        const double phase = std::sin(now * pulseRate * 2.0 * 3.14159265358979);
        glow->color.a = glowAlpha * static_cast<float>(0.5 + 0.5 * phase);
    }
}

void StuckPrompt::Show(bool on) {
    // The panel's own state counts too, so the first Show(false) hides a panel that starts active
    // although showing_ is already false.
    if (on == showing_ && (!prompt || prompt->activeSelf() == on)) return;
    showing_ = on;
    if (prompt) prompt->SetActive(on);
    if (glow) {
        glow->SetEnabled(on);
        glow->color.a = 0.0f;
    }
}
