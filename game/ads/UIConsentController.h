#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The privacy-options button: shown only where the player must be able to change their
// advertising choices, and opening the privacy options when pressed.
class UIConsentController : public engine::Component {
  public:
    // The privacy-options button.
    engine::Ref<engine::GameObject> signInButton;

    // Bound to the privacy-options button.
    void OnPrivacyButton();

    void OnEnable() override;
};
