#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class DesktopReview;
class World;
}  // namespace engine

// The game's own review dialog on the desktop: while the desktop review service shows its
// review flow, it asks "Enjoying Inkstride?" with a button that rates (the review address
// opens) and one that puts it off.
class DesktopReviewDialog : public engine::Component {
  public:
    std::shared_ptr<engine::DesktopReview> review;

    // The dialog's root element, shown while the review flow is on.
    engine::Ref<engine::GameObject> dialog;
    engine::Ref<engine::Button> rateButton;
    engine::Ref<engine::Button> laterButton;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    void Refresh();
};

// The dialog on a canvas of its own under the advert and consent screens, on an object that
// survives scene loads. Element names, for scripts: "ReviewDialog", "ReviewRateButton",
// "ReviewLaterButton".
engine::GameObject* BuildDesktopReviewDialog(engine::World& world,
                                             std::shared_ptr<engine::DesktopReview> review);
