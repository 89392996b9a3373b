/*
 * Small builders for canvases, panels, labels, buttons and sliders, so that screens are assembled
 * in code from the same parts. Nearly everything rests on Element, which creates a child object
 * with a RectTransform; Panel adds an image to it and Label a text, and the button and slider are
 * composed from those. The builders return the component the caller most likely adjusts, and its
 * object can be reached from there.
 */
#include "game/scenes/UiKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace uikit {

GameObject* MakeCanvas(World& world, const std::string& name, int sortOrder) {
    // One event system serves the whole world, so it is created only when the search finds none;
    // later canvases share it.
    if (!world.FindObjectOfType<EventSystem>(true))
        world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasObject = world.CreateObject(name);
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>()->sortingOrder = sortOrder;
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
    // Portrait phones see the reference layout as it is; landscape and square windows get a
    // wider canvas of the same height, so nothing laid out for portrait leaves the screen.
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    return canvasObject;
}

RectTransform* Element(World& world, const std::string& name, Transform* parent, Area area,
                       float inset) {
    GameObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // The size is a difference from the anchored area, so the inset counts twice: inset 10 in a
    // 200-unit area leaves 180.
    rt->Set(area.min, area.max, {0.5f, 0.5f}, {0.0f, 0.0f}, {-2.0f * inset, -2.0f * inset});
    return rt;
}

Image* Panel(World& world, const std::string& name, Transform* parent, Area area, glm::vec4 color) {
    RectTransform* rt = Element(world, name, parent, area);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->color = color;
    return img;
}

Text* Label(World& world, const std::string& name, Transform* parent, Area area,
            const std::string& text, float fontSize, glm::vec4 color) {
    RectTransform* rt = Element(world, name, parent, area);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    // Text does not take the pointer, so a press on a button's caption reaches the button's image
    // beneath it.
    t->raycastTarget = false;
    return t;
}

Button* CaptionButton(World& world, const std::string& name, Transform* parent, Area area,
                      const std::string& caption, glm::vec4 color, float fontSize,
                      Text** captionOut) {
    Image* img = Panel(world, name, parent, area, color);
    auto* button = img->gameObject().AddComponent<Button>();
    Text* text = Label(world, "Text", &img->transform(), {}, caption, fontSize, glm::vec4(1.0f));
    // Callers that never change the caption can pass null.
    if (captionOut) *captionOut = text;
    return button;
}

Slider* ProgressSlider(World& world, const std::string& name, Transform* parent, Area area,
                       glm::vec4 back, glm::vec4 fill, glm::vec4 handle, bool interactable) {
    Image* background = Panel(world, name, parent, area, back);
    RectTransform* fillArea = Element(world, "Fill Area", &background->transform());
    // Both x anchors are 0, so the fill starts with no width at the left edge, at the full height
    // of its area.
    Image* fillImage = Panel(world, "Fill", &fillArea->transform(), {{0, 0}, {0, 1}}, fill);
    RectTransform* handleArea = Element(world, "Handle Slide Area", &background->transform());
    Image* handleImage = Panel(world, "Handle", &handleArea->transform(), {{0, 0}, {0, 1}}, handle);
    // The width is a real 40 units, but the height is stretched, so 20 is added to the track's: a
    // 44-unit track gets a 64-unit handle.
    handleImage->rectTransform()->sizeDelta = {40.0f, 20.0f};
    auto* slider = background->gameObject().AddComponent<Slider>();
    slider->fillRect = fillImage->rectTransform();
    slider->handleRect = handleImage->rectTransform();
    slider->targetGraphic = handleImage;
    slider->interactable = interactable;
    // A slider that only displays a value should not catch presses on its background.
    if (!interactable) background->raycastTarget = false;
    return slider;
}

}  // namespace uikit
