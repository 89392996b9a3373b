#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class DesktopConsent;
class Text;
}  // namespace engine

// The game's own advertising question on the desktop: on first start, and again from the
// privacy button, it asks whether adverts may be personalised and hands the answer to the
// desktop consent service. The privacy-options form can also be closed without a change.
class DesktopConsentDialog : public engine::Component {
  public:
    std::shared_ptr<engine::DesktopConsent> consent;

    // The dialog's root element, shown while the consent service asks.
    engine::Ref<engine::GameObject> dialog;
    engine::Ref<engine::Text> current_txt;
    engine::Ref<engine::Button> personalisedButton;
    engine::Ref<engine::Button> generalButton;
    // Only in the privacy options: keeps the answer as it is.
    engine::Ref<engine::Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    void Refresh();
};
