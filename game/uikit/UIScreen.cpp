/*
 * Keeps one shared list of enabled screens, ordered by when each was enabled, and lets the last
 * open one answer the back key. Opening and closing just switch the object's active state;
 * OnEnable and OnDisable keep the list in step. OnFrame claims a press through g_backFrame, so one
 * press cannot close two screens.
 */
#include "game/uikit/UIScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace {

std::vector<engine::Ref<UIScreen>>& Stack() {
    static std::vector<engine::Ref<UIScreen>> stack;
    return stack;
}

// The frame whose back-key press a screen has used; one press closes one screen.
long long g_backFrame = -1;

void Prune() {
    std::erase_if(Stack(), [](const engine::Ref<UIScreen>& s) { return !s; });
}

}  // namespace

void UIScreen::OpenThis() {
    gameObject().SetActive(true);
}

void UIScreen::CloseThis() {
    gameObject().SetActive(false);
}

std::vector<UIScreen*> UIScreen::OpenScreens() {
    Prune();
    std::vector<UIScreen*> open;
    for (const auto& s : Stack())
        if (s->IsOpen()) open.push_back(s.Get());
    return open;
}

UIScreen* UIScreen::Topmost() {
    const std::vector<UIScreen*> open = OpenScreens();
    return open.empty() ? nullptr : open.back();
}

bool UIScreen::BackKeyTakenThisFrame() {
    return g_backFrame == engine::Time::frameCount();
}

void UIScreen::OnEnable() {
    Prune();
    // Dropping the older entry first keeps a screen listed once, at the end.
    std::erase_if(Stack(), [this](const engine::Ref<UIScreen>& s) { return s.Get() == this; });
    Stack().emplace_back(this);
}

void UIScreen::OnDisable() {
    std::erase_if(Stack(), [this](const engine::Ref<UIScreen>& s) { return s.Get() == this; });
}

void UIScreen::OnFrame() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape) || BackKeyTakenThisFrame()) return;
    // Only the topmost screen hears the key; one that must be answered keeps it.
    UIScreen* top = Topmost();
    if (top != this || !closesOnBack) return;
    // Claimed before closing, because the screen below then becomes topmost and may still run
    // OnFrame this frame.
    g_backFrame = engine::Time::frameCount();
    CloseThis();
}
