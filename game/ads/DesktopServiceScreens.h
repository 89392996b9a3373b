#pragma once

#include <memory>

namespace engine {
class DesktopAdverts;
class DesktopConsent;
class GameObject;
class World;
}  // namespace engine

// The desktop's advert panel and consent dialog on a canvas of their own above every other
// canvas, with an event system, on an object that survives scene loads. Either service may be
// missing (no panel for it then). The element names are what scripts click:
// "AdvertSkipButton", "AdvertCloseButton", "ConsentPersonalisedButton", "ConsentGeneralButton",
// "ConsentCloseButton".
engine::GameObject* BuildDesktopServiceScreens(engine::World& world,
                                               std::shared_ptr<engine::DesktopAdverts> adverts,
                                               std::shared_ptr<engine::DesktopConsent> consent);
