/*
 * Both setters store the state before refreshing the visuals, and SetIsOn, which a click goes
 * through, notifies last, so listeners find the graphic already matching.
 */
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    UpdateVisuals();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    UpdateVisuals();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    AnyClicked().Invoke(*this);
    SetIsOn(!isOn_);
}

void Toggle::UpdateVisuals() {
    Selectable::UpdateVisuals();
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace engine
