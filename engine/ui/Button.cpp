/*
 * Pointer clicks and scripted presses share one interactable check; AnyClicked listeners run
 * before onClick.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Press() {
    if (!IsInteractable()) return;
    AnyClicked().Invoke(*this);
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace engine
