/*
 * Turns mouse and touch state into hover, press, drag, release and click calls on selectables.
 * Each pointer id has an entry in pointers_ from press to release, holding the selectable it went
 * down on, so later events go to that one even when the pointer has moved elsewhere. Process()
 * drives this once per frame and resolves targets through RaycastCanvases, which relies on the
 * canvases having been laid out.
 */
#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasUpdate.h"

namespace engine {
namespace {
std::vector<EventSystem*> g_enabled;
}

EventSystem* EventSystem::current() {
    return g_enabled.empty() ? nullptr : g_enabled.back();
}

void EventSystem::OnEnable() {
    g_enabled.push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(g_enabled, this);
    // Pointers still held get their pointer-up, without a click, so no control stays pressed. The
    // last position is not stored, so the press position stands in for it.
    for (auto& [id, p] : pointers_)
        if (Selectable* s = p.pressed.Get()) s->OnPointerUp({id, p.pressPosition, p.pressPosition});
    pointers_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    selected_.Reset(object);
}

GameObject* EventSystem::RaycastTop(const glm::vec2& screen) const {
    const std::vector<GameObject*> hits = RaycastCanvases(world(), screen);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Any negative id means the mouse; other ids are matched against the current touches.
    if (pointerId < 0) return RaycastTop(glm::vec2(Input::mousePosition())) != nullptr;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.fingerId == pointerId) return RaycastTop(t.position) != nullptr;
    }
    return false;
}

// Climbs from the hit graphic, so pressing a label inside a button finds the button. Disabled
// selectables are passed over, but one that is merely not interactable is still returned and keeps
// the press from reaching its ancestors.
Selectable* EventSystem::SelectableAt(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystem::Press(int id, const glm::vec2& position) {
    Selectable* s = SelectableAt(RaycastTop(position));
    // A press elsewhere ends the selection; a press on an interactable element selects it.
    if (!s || &s->gameObject() != selected_.Get()) SetSelectedGameObject(nullptr);
    Pointer& p = pointers_[id];
    p.pressed.Reset(s);
    p.pressPosition = position;
    if (!s) return;
    if (s->IsInteractable()) SetSelectedGameObject(&s->gameObject());
    s->OnPointerDown({id, position, position});
}

void EventSystem::Drag(int id, const glm::vec2& position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    if (Selectable* s = it->second.pressed.Get(); s && s->isActiveAndEnabled())
        s->OnDrag({id, position, it->second.pressPosition});
}

void EventSystem::Release(int id, const glm::vec2& position, bool click) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // The entry is copied and erased before any callback runs, so a handler that disables this
    // event system does not cause a second pointer-up from OnDisable.
    const Pointer p = it->second;
    pointers_.erase(it);
    Selectable* s = p.pressed.Get();
    if (!s) return;
    const PointerEventData e{id, position, p.pressPosition};
    s->OnPointerUp(e);
    // The raycast is repeated at the release point: sliding off the control gives a pointer-up but
    // no click. The enabled check comes after OnPointerUp, which may have changed that state.
    if (click && s->isActiveAndEnabled() && SelectableAt(RaycastTop(position)) == s)
        s->OnPointerClick(e);
}

void EventSystem::Process() {
    const glm::vec2 mouse(Input::mousePosition());
    Selectable* hover = SelectableAt(RaycastTop(mouse));
    if (hovered_.Get() != hover) {
        if (Selectable* old = hovered_.Get()) old->SetHovered(false);
        hovered_.Reset(hover);
    }
    if (hover) hover->SetHovered(true);

    if (Input::GetMouseButtonDown(0))
        Press(kMousePointer, mouse);
    else if (Input::GetMouseButton(0))
        Drag(kMousePointer, mouse);
    // Tested separately from the branches above, so a button that goes down and up within one
    // frame still clicks.
    if (Input::GetMouseButtonUp(0)) Release(kMousePointer, mouse, true);

    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        switch (t.phase) {
            case TouchPhase::Began:
                Press(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                Drag(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
                Release(t.fingerId, t.position, true);
                break;
            case TouchPhase::Canceled:
                Release(t.fingerId, t.position, false);
                break;
        }
    }
}

}  // namespace engine
