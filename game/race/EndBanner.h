#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

// Keeps the end-of-race placing banner off the walkers in the photo: every frame it is shown, it
// measures where each walker's character lands on the screen (the drawn meshes of its main body:
// body, face and crown, through the camera) and where the banner itself is drawn (its panel and
// the lines under it), and moves it to the first of its places that covers none of them (the
// least covered one when every place covers some). The places are its slots, each in the middle
// of the window, then each at the window's right edge, then at its left edge: a walker filling
// the middle of a narrow photo leaves a side free. The legs are left out: drawn large they can
// fill the photo, and a banner over a leg hides no one. While the end screen's buttons are hidden
// (HIDE), the banner hides with them.
class EndBanner : public engine::Component {
  public:
    // The camera of the photo; the level's main camera when unset.
    engine::Ref<engine::Camera> camera;
    // The walkers' characters to keep clear (their main bodies); the level's players when empty.
    std::vector<engine::Ref<engine::GameObject>> walkers;
    // Where the banner's middle may go, as fractions of its parent's height from the bottom, the
    // best first (under the menu bar's buttons, over the end screen's buttons, between), and its
    // height in the parent's units.
    std::vector<float> slots{0.72f, 0.47f, 0.59f};
    float height = 230.0f;
    // While this object shows (the button that brings the end screen back), the banner hides.
    engine::Ref<engine::GameObject> hiddenWhile;

    void OnAfterFrame() override;

    // The slot of `slots` (screen rectangles) that overlaps the least of `walkers`, the first
    // among equals.
    static int ChooseSlot(const std::vector<engine::Rect>& slots,
                          const std::vector<engine::Rect>& walkers);
    // Where a walker's drawn meshes land on the camera's screen: the smallest rectangle around
    // the corners of their bounds; nothing when it draws nothing in front of the camera.
    static bool ScreenBounds(const engine::Camera& camera, const engine::GameObject& walker,
                             engine::Rect* out);
    // Where the banner is drawn on the screen now: its panel and the lines under it (its child
    // labels), outline and backdrop included; nothing while it draws nothing.
    bool Footprint(engine::Rect* out) const;
    // The slot chosen last (-1 before the first), and the side: 0 the middle, 1 the right edge,
    // -1 the left edge.
    int slot() const { return slot_; }
    int side() const { return side_; }
    bool hidden() const { return hidden_; }

  private:
    int slot_ = -1;
    int side_ = 0;
    bool hidden_ = false;
};
