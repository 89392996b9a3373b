#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A pressable element: a click (pointer down and up over it) raises onClick while it is
// interactable.
class Button : public Selectable {
  public:
    Event<> onClick;

    // Clicks it from code, as a pointer would (nothing when it is not interactable).
    void Press();

    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace engine
