#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Where a pointer is, for the element it acts on. pointerId is -1 for the mouse and the finger id
// for a touch.
struct PointerEventData {
    int pointerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
};

// A canvas element that the player can press and that the event system can select. Pressing an
// interactable selectable selects it. Its target graphic is tinted by its state. On its own it is
// the way to make a plain picture selectable (the drawing board is one).
class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, and active and enabled.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }

    // Pointer hooks; the event system calls them in the frame's input step.
    virtual void OnPointerDown(const PointerEventData& e);
    virtual void OnPointerUp(const PointerEventData& e);
    // The pointer went up over the element it went down on.
    virtual void OnPointerClick(const PointerEventData& e) {}
    virtual void OnDrag(const PointerEventData& e) {}
    void SetHovered(bool hovered) { hovered_ = hovered; }

    // Brings the look up to date with the state (tint; sliders also place their fill and
    // handle). The canvas calls it in its layout pass.
    virtual void UpdateVisuals();

    void OnCreate() override;
    void OnDisable() override;

    // Raised for every click that a button or a toggle acts on, anywhere on the canvas (the
    // sound board clicks with it).
    static Event<const Selectable&>& AnyClicked();

  protected:
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace engine
