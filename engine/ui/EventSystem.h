#pragma once

#include <glm/glm.hpp>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class GameObject;

// The scene's pointer handling for the canvas. It knows whether a pointer is over a canvas element
// and which element is selected. In the frame's input step (UiSystem) it turns presses, drags and
// releases of the mouse's left button and of every touch into calls on the selectables: a press on
// an element selects the nearest selectable at or above it (or clears the selection when there is
// none or it is not interactable), a release over the pressed element clicks it.
//
// The last enabled event system is the current one.
class EventSystem : public Component {
  public:
    static constexpr int kMousePointer = -1;

    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* object);

    // Whether the mouse is over a canvas element that catches the pointer.
    bool IsPointerOverGameObject() const { return IsPointerOverGameObject(kMousePointer); }
    // The same for the touch with this finger id (-1: the mouse). A finger that is not touching is
    // over nothing.
    bool IsPointerOverGameObject(int pointerId) const;
    // The topmost element that catches the pointer at a screen point, or nullptr.
    GameObject* RaycastTop(const glm::vec2& screen) const;

    // Handles this frame's pointer input.
    void Process();

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Pointer {
        Ref<Selectable> pressed;
        glm::vec2 pressPosition{0.0f};
    };
    void Press(int id, const glm::vec2& position);
    void Drag(int id, const glm::vec2& position);
    void Release(int id, const glm::vec2& position, bool click);
    static Selectable* SelectableAt(GameObject* hit);

    Ref<GameObject> selected_;
    Ref<Selectable> hovered_;
    std::map<int, Pointer> pointers_;
};

}  // namespace engine
