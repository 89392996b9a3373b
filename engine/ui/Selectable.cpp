/*
 * Tracks the pressed and hovered flags and turns them into a tint on the target graphic. The
 * pointer hooks only change flags; the colour follows at the next UpdateVisuals.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"

namespace engine {

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    pressed_ = false;
    hovered_ = false;
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Not tied to IsInteractable, so an element made non-interactable during a press is still
    // released.
    pressed_ = false;
}

void Selectable::UpdateVisuals() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled outranks pressed, and pressed outranks hovered.
    if (!IsInteractable())
        g->SetTint(disabledColor);
    else if (pressed_)
        g->SetTint(pressedColor);
    else if (hovered_)
        g->SetTint(highlightedColor);
    else
        g->SetTint(normalColor);
}

Event<const Selectable&>& Selectable::AnyClicked() {
    static Event<const Selectable&> clicked;
    return clicked;
}

}  // namespace engine
