#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Demo {
class CoinCaseController;
}
namespace Orvanth::CaseOpeningToolkit::Demo::UI {
class CaseOpeningScreenUI;
}

// The chest on the level screen that leads to the case screen. It bobs and rocks while the coin
// case can be opened (or opened with an advert), judged once on its first frame, and shows only
// in scenes that start after the app has run for timeRequiredSinceAppStartup seconds.
class ChestController : public engine::Component {
  public:
    // How far above and below the controller's own position the chest rises and sinks.
    float upperLimit = 0.0f;
    float lowerLimit = 0.0f;
    // The rocking angle in degrees; its sign flips at random every cycle.
    float rotationPower = 0.0f;
    // The bobbing goes on while true.
    bool isPlaying = false;
    float timeRequiredSinceAppStartup = 0.0f;
    // The chest picture that moves and turns.
    engine::Ref<engine::RectTransform> chestTransform;
    engine::Ref<engine::Button> chestButton;
    engine::Ref<Orvanth::CaseOpeningToolkit::Demo::CoinCaseController> coinCaseController;
    engine::Ref<Orvanth::CaseOpeningToolkit::Demo::UI::CaseOpeningScreenUI> caseOpeningScreenUI;

    // The chest's press: the running cycle ends the loop, and the case screen opens.
    void OpenCaseOpeningUI();

    void OnFirstFrame() override;

    // Completed up-and-down cycles and flips of the rocking side (tests).
    int Cycles() const { return cycles_; }
    int Flips() const { return flips_; }

  private:
    void MoveUp();
    void MoveDown();

    int cycles_ = 0;
    int flips_ = 0;
};
