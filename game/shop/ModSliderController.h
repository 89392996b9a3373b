#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

// The slider pair of an upgrade card: the slider the player drags, and behind it the lock slider
// whose value shows how much of the bonus the bought levels unlock. Both run over the same range;
// the dragged one never stays above the lock.
class ModSliderController : public engine::Component {
  public:
    engine::Ref<engine::Slider> interactableSlider;
    // Display only: its fill shows the unlocked part of the range.
    engine::Ref<engine::Slider> lockSlider;
    // Shows the chosen bonus as "+{0}%" (optional).
    engine::Ref<engine::Text> outputText;
    float maxValue = 0.0f;
    float lockAt = 0.0f;

    float MaxValue() const { return maxValue; }
    // Stores the range's top and gives it to both sliders.
    void SetMaxValue(float value);
    float LockAt() const { return lockAt; }
    // Stores the unlocked amount and shows it on the lock slider.
    void SetLockAt(float value);
    engine::Slider* InteractableSlider() const { return interactableSlider.Get(); }

    // Bound to the dragged slider's value-changed notification: a value above the lock snaps
    // back to the lock (which notifies again); otherwise the label shows the chosen bonus.
    void OnSliderValueChanged();

    // Gives both sliders the range and the lock slider its value.
    void OnFirstFrame() override;
};
