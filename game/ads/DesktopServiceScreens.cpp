#include "game/ads/DesktopServiceScreens.h"

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/DesktopAdvertPanel.h"
#include "game/ads/DesktopConsentDialog.h"

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec4;

constexpr vec4 kInk{0.10f, 0.11f, 0.16f, 1.0f};
constexpr vec4 kPaper{0.98f, 0.96f, 0.90f, 1.0f};
constexpr vec4 kAccent{1.0f, 0.76f, 0.16f, 1.0f};
constexpr vec4 kMuted{0.62f, 0.64f, 0.70f, 1.0f};

GameObject* Element(engine::World& world, const std::string& name, GameObject* parent,
                    vec2 anchorMin, vec2 anchorMax, vec2 position, vec2 size) {
    GameObject* o = world.CreateObject(name, &parent->transform());
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->Set(anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
    return o;
}

engine::Image* Fill(GameObject* o, vec4 color, bool catchesPointer = true) {
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = catchesPointer;
    return image;
}

engine::Text* Label(engine::World& world, const std::string& name, GameObject* parent,
                    vec2 position, vec2 size, float fontSize, vec4 color, std::string text) {
    GameObject* o = Element(world, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* label = o->AddComponent<engine::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

engine::Button* PlainButton(engine::World& world, const std::string& name, GameObject* parent,
                            vec2 position, vec2 size, vec4 color, vec4 textColor,
                            const std::string& caption) {
    GameObject* o = Element(world, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    Fill(o, color);
    auto* button = o->AddComponent<engine::Button>();
    Label(world, name + "Text", o, {0, 0}, size, 44.0f, textColor, caption);
    return button;
}

void BuildAdvertPanel(engine::World& world, GameObject* canvas,
                      std::shared_ptr<engine::DesktopAdverts> adverts) {
    GameObject* holder =
        Element(world, "DesktopAdvertPanel", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* panel = Element(world, "AdvertPanel", holder, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Fill(panel, kInk);
    Label(world, "AdvertSponsor", panel, {0, 760}, {1000, 60}, 36.0f, kMuted, "ADVERT");
    Label(world, "AdvertTitle", panel, {0, 420}, {1000, 240}, 150.0f, kAccent, "INKSTRIDE");
    // A walker drawn in three strokes of ink.
    GameObject* art =
        Element(world, "AdvertArt", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {520, 70});
    Fill(art, kPaper, false);
    for (int i = 0; i < 2; ++i) {
        GameObject* leg = Element(world, "AdvertLeg" + std::to_string(i), art, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {-150.0f + 300.0f * i, -130}, {60, 210});
        Fill(leg, kAccent, false);
    }
    auto* placement = Label(world, "AdvertLine", panel, {0, -240}, {940, 200}, 48.0f, kPaper, "");
    auto* countdown =
        Label(world, "AdvertCountdown", panel, {0, -480}, {900, 120}, 84.0f, kAccent, "");
    auto* skip =
        PlainButton(world, "AdvertSkipButton", panel, {330, 820}, {300, 110}, kMuted, kInk, "SKIP");
    auto* close = PlainButton(world, "AdvertCloseButton", panel, {0, -720}, {560, 150}, kAccent,
                              kInk, "CLOSE");
    close->gameObject().SetActive(false);
    panel->SetActive(false);

    auto* view = holder->AddComponent<DesktopAdvertPanel>();
    view->network = std::move(adverts);
    view->panel.Reset(panel);
    view->countdown_txt.Reset(countdown);
    view->placement_txt.Reset(placement);
    view->skipButton.Reset(skip);
    view->closeButton.Reset(close);
}

void BuildConsentDialog(engine::World& world, GameObject* canvas,
                        std::shared_ptr<engine::DesktopConsent> consent) {
    GameObject* holder =
        Element(world, "DesktopConsentDialog", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* dialog = Element(world, "ConsentDialog", holder, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Fill(dialog, vec4(0.0f, 0.0f, 0.0f, 0.72f));
    GameObject* card =
        Element(world, "ConsentCard", dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 1180});
    Fill(card, kPaper);
    Label(world, "ConsentTitle", card, {0, 470}, {860, 120}, 64.0f, kInk, "ADVERTS IN INKSTRIDE");
    Label(world, "ConsentBody", card, {0, 200}, {840, 380}, 42.0f, kInk,
          "You can watch a short advert for extra coins or to skip a level. "
          "May we pick those adverts for you from what you like?");
    auto* current = Label(world, "ConsentCurrent", card, {0, -30}, {840, 70}, 36.0f, kMuted, "");
    auto* yes = PlainButton(world, "ConsentPersonalisedButton", card, {0, -170}, {760, 140},
                            kAccent, kInk, "YES, PERSONALISE");
    auto* no = PlainButton(world, "ConsentGeneralButton", card, {0, -340}, {760, 140}, kInk, kPaper,
                           "NO, KEEP THEM GENERAL");
    auto* close = PlainButton(world, "ConsentCloseButton", card, {0, -500}, {400, 110}, kMuted,
                              kInk, "CLOSE");
    close->gameObject().SetActive(false);
    dialog->SetActive(false);

    auto* view = holder->AddComponent<DesktopConsentDialog>();
    view->consent = std::move(consent);
    view->dialog.Reset(dialog);
    view->current_txt.Reset(current);
    view->personalisedButton.Reset(yes);
    view->generalButton.Reset(no);
    view->closeButton.Reset(close);
}

}  // namespace

engine::GameObject* BuildDesktopServiceScreens(engine::World& world,
                                               std::shared_ptr<engine::DesktopAdverts> adverts,
                                               std::shared_ptr<engine::DesktopConsent> consent) {
    engine::World::BuildScope scope(world);
    GameObject* root = world.CreateObject("DesktopServiceScreens");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 1000;  // over every screen of the game
    root->AddComponent<engine::CanvasScaler>()->screenMatchMode =
        engine::CanvasScaler::ScreenMatchMode::Expand;
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::EventSystem>();
    if (adverts) BuildAdvertPanel(world, root, std::move(adverts));
    // The dialog comes after the panel, so it is drawn on top of it.
    if (consent) BuildConsentDialog(world, root, std::move(consent));
    world.DontDestroyOnLoad(root);
    return root;
}
