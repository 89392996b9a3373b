#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class DesktopAdverts;
class Text;
}  // namespace engine

// The game's own full-screen advert on the desktop, drawn over everything while the desktop
// advert network shows an advert: a backdrop that takes every click, a title, the countdown to
// the reward and the close buttons. Before the countdown ends the player may only skip (and gets
// nothing); after it, the reward is earned and the close button appears. It also moves the
// network's clock on, once a frame.
class DesktopAdvertPanel : public engine::Component {
  public:
    std::shared_ptr<engine::DesktopAdverts> network;

    // The panel's root element, shown while an advert is on the screen.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> countdown_txt;
    engine::Ref<engine::Text> placement_txt;
    // Closes before the reward: nothing is earned.
    engine::Ref<engine::Button> skipButton;
    // Closes after the reward.
    engine::Ref<engine::Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    // The player closes the advert on the screen: its skip button before the reward (nothing
    // earned), its close button or the back key at any time.
    void CloseAdvert();

  private:
    void Refresh();
};
