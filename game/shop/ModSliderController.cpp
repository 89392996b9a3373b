/*
 * Holds the dragged slider at or below the lock and keeps the label in step with it.
 */
#include "game/shop/ModSliderController.h"

#include <fmt/format.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

void ModSliderController::SetMaxValue(float value) {
    maxValue = value;
    if (interactableSlider) interactableSlider->SetMaxValue(value);
    if (lockSlider) lockSlider->SetMaxValue(value);
}

void ModSliderController::SetLockAt(float value) {
    lockAt = value;
    if (lockSlider) lockSlider->SetValue(value);
}

void ModSliderController::OnSliderValueChanged() {
    engine::Slider* slider = interactableSlider.Get();
    if (!slider) return;
    // With lockAt 15, a drag to 22 is set back to 15. That notifies again, 15 is not above the
    // lock, and the label reads +15%, so this first call can return without touching it.
    if (slider->value() > lockAt) {
        slider->SetValue(lockAt);
        return;
    }
    if (outputText) {
        outputText->text = fmt::format("+{}%", slider->value());
        outputText->SetAllDirty();
    }
}

void ModSliderController::OnFirstFrame() {
    if (interactableSlider) interactableSlider->SetMaxValue(maxValue);
    if (lockSlider) {
        lockSlider->SetMaxValue(maxValue);
        lockSlider->SetValue(lockAt);
    }
}
