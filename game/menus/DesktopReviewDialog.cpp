/*
 * Shows a rate-or-later question for as long as the desktop review service says its dialog is
 * open. The service holds the state: the buttons and the screen's close call only report to it,
 * and the component polls it each frame to show or hide the panel. The builder puts the component
 * on the canvas root and toggles only the panel beneath it, so polling goes on while the panel is
 * hidden.
 */
#include "game/menus/DesktopReviewDialog.h"

#include "engine/core/World.h"
#include "engine/services/DesktopReview.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/uikit/UIScreen.h"
#include "game/uikit/UiKit.h"

namespace {

// The dialog as a screen on the stack while it shows: the back key puts the review off.
class ReviewDialogScreen : public UIScreen {
  public:
    std::shared_ptr<engine::DesktopReview> review;
    // Tells only the service; the panel itself is hidden by the component's next Refresh, once the
    // service reports the dialog closed.
    void CloseThis() override {
        if (review) review->Later();
    }
};

}  // namespace

// The handlers are registered under this component as owner, which is how OnDisable finds them
// again. Each refreshes at once, so the panel follows the service's answer without waiting for the
// next frame.
void DesktopReviewDialog::OnEnable() {
    if (rateButton)
        rateButton->onClick.Add(this, [this] {
            if (review) review->Rate();
            Refresh();
        });
    if (laterButton)
        laterButton->onClick.Add(this, [this] {
            if (review) review->Later();
            Refresh();
        });
    Refresh();
}

void DesktopReviewDialog::OnDisable() {
    if (rateButton) rateButton->onClick.Remove(this);
    if (laterButton) laterButton->onClick.Remove(this);
}

// Polling catches changes that do not come from the two buttons, such as the service opening the
// dialog or the screen being closed.
void DesktopReviewDialog::OnFrame() {
    Refresh();
}

void DesktopReviewDialog::Refresh() {
    // Without a service the dialog counts as closed.
    const bool open = review && review->DialogOpen();
    // Acts only on a change, so the panel is not activated again every frame.
    if (dialog && dialog->activeSelf() != open) dialog->SetActive(open);
}

engine::GameObject* BuildDesktopReviewDialog(engine::World& world,
                                             std::shared_ptr<engine::DesktopReview> review) {
    engine::World::BuildScope scope(world);
    const uikit::Theme& th = uikit::theme();
    // Under the advert and the consent question, over every screen of the game.
    engine::GameObject* root =
        uikit::MakeCanvas(world, "DesktopReviewCanvas", uikit::kServiceSortOrder - 1);
    auto* view = root->AddComponent<DesktopReviewDialog>();
    // The parameter is moved from here, so the screen further down takes its pointer from the
    // view.
    view->review = std::move(review);

    engine::Image* dialog =
        uikit::Panel(world, "ReviewDialog", &root->transform(), uikit::Area{}, th.backdrop);
    const glm::vec2 size{860, 640};
    engine::Image* card = uikit::PanelAt(world, "ReviewCard", &dialog->transform(),
                                         {{0.5f, 0.5f}, {}, size}, th.paper);
    uikit::KeepInside(card->gameObject(), size);
    engine::Transform* c = &card->transform();
    uikit::LabelAt(world, "ReviewTitle", c, {{0.5f, 1.0f}, {0, -110}, {780, 110}},
                   "Enjoying Inkstride?", th.titleSize, th.ink);
    uikit::LabelAt(world, "ReviewBody", c, {{0.5f, 1.0f}, {0, -280}, {760, 200}},
                   "A rating helps other players find the game, and tells us what to draw next.",
                   th.bodyTextSize, th.ink);
    // The two buttons sit 390 apart and are 360 wide, which leaves a gap of 30 between them.
    view->rateButton.Reset(uikit::CaptionButtonAt(world, "ReviewRateButton", c,
                                                  {{0.5f, 0.0f}, {-195, 110}, {360, 130}}, "RATE",
                                                  th.gold, th.buttonTextSize, nullptr, th.ink));
    view->laterButton.Reset(uikit::CaptionButtonAt(world, "ReviewLaterButton", c,
                                                   {{0.5f, 0.0f}, {195, 110}, {360, 130}}, "LATER",
                                                   th.grey, th.buttonTextSize, nullptr, th.ink));
    view->dialog.Reset(&dialog->gameObject());
    dialog->gameObject().AddComponent<ReviewDialogScreen>()->review = view->review;
    // Starts hidden; Refresh shows it when the service opens the dialog.
    dialog->gameObject().SetActive(false);
    world.DontDestroyOnLoad(root);
    return root;
}
