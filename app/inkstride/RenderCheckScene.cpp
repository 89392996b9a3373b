/*
 * Builds a fixed picture in a fixed order: the camera first, because the world-space line and the
 * ball's path are found by projecting screen fractions through it, then the lit box, then the
 * canvas. Canvas pieces go through Element, which turns an Area into anchors; Picture and Label
 * add a graphic on top of it. After Build returns, Runner carries the ball along, and the trail on
 * the same object draws where it has been. Positions come from the screen size at build time, so
 * the screen must already have its size when Build is called.
 */
#include "app/inkstride/RenderCheckScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILineRenderer.h"

using namespace engine;

namespace render_check {
namespace {

// Runs along x at a steady speed until it reaches its end.
class Runner : public Component {
  public:
    // World units per second; Build derives it from the width the camera sees.
    float speed = 1.0f;
    // An upper bound on x, so the runner only works towards larger x; one placed beyond it is
    // pulled back on its first frame.
    float endX = 0.0f;
    void OnFrame() override {
        glm::vec3 p = transform().position();
        // The min keeps a long frame from overshooting: at x = 2.9 with speed 6 and a 0.1 s frame
        // the sum is 3.5, but an endX of 3 holds the ball at 3.
        p.x = std::min(endX, p.x + speed * Time::deltaTime());
        transform().SetPosition(p);
    }
};

// The area becomes the anchors, so it is read as fractions of the parent. On a 540 pixel wide
// screen kButton's 0.30 to 0.70 gives 162 to 378.
RectTransform* Element(World& world, const std::string& name, Transform* parent, Area area) {
    GameObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Set(area.min, area.max, {0.5f, 0.5f}, {0, 0}, {0, 0});
    return rt;
}

// Hands back the Image rather than the object, so callers can hang a Button, Slider or RectMask on
// the same object and parent children to it.
Image* Picture(World& world, const std::string& name, Transform* parent, Area area, glm::vec4 c) {
    RectTransform* rt = Element(world, name, parent, area);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->color = c;
    return img;
}

// The text covers its whole parent and is centred there. Since it lies over the button it
// captions, raycastTarget must be off, or it could take the pointer in the button's place.
Text* Label(World& world, const std::string& name, Transform* parent, const std::string& text,
            float size, glm::vec4 c) {
    RectTransform* rt = Element(world, name, parent, {{0, 0}, {1, 1}});
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

}  // namespace

void Build(World& world, int extraElements) {
    World::BuildScope build(world);
    RenderSettings::skyColor() = kSky;
    RenderSettings::ambientLight() = glm::vec3(0.35f);

    // The camera sits at z = -10, and the depth of 10 used in onPlane relies on that; moving one
    // without the other takes the line and the ball off the plane z = 0.
    GameObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
    cam->AddComponent<Camera>();

    // Screen fractions to world points on the plane z = 0 (10 in front of the camera).
    Camera* camera = cam->GetComponent<Camera>();
    auto onPlane = [camera](float fx, float fy) {
        return camera->ScreenToWorldPoint({fx * static_cast<float>(Screen::width()),
                                           fy * static_cast<float>(Screen::height()), 10.0f});
    };

    auto* lr = world.CreateObject("WorldLine")->AddComponent<LineRenderer>();
    // kWorldLineX is a pair of x fractions, not a point: its x is where the line starts and its y
    // where it ends.
    lr->SetPositions({onPlane(kWorldLineX.x, kWorldLineY), onPlane(kWorldLineX.y, kWorldLineY)});
    lr->startWidth = lr->endWidth = 0.15f;
    lr->startColor = lr->endColor = kWorldLineColor;

    GameObject* ball = world.CreateObject("Ball");
    const glm::vec3 from = onPlane(0.0f, kTrailY), to = onPlane(1.0f, kTrailY);
    ball->transform().SetPosition(from);
    ball->AddComponent<MeshFilter>()->mesh = Mesh::Sphere(0.12f, 8, 12);
    ball->AddComponent<MeshRenderer>()->material = std::make_shared<Material>("Ball", kTrailColor);
    auto* runner = ball->AddComponent<Runner>();
    // Distance over time: if the edges lie 6 units apart and the crossing takes 1 s, the speed is
    // 6. With endX on the right edge the ball stops there.
    runner->speed = (to.x - from.x) / kTrailCrossing;
    runner->endX = to.x;
    auto* trail = ball->AddComponent<TrailRenderer>();
    // Twice the crossing time, so the points laid at the left edge at 0 s last until about 2 s, a
    // second after the ball has arrived.
    trail->time = kTrailCrossing * 2.0f;
    trail->startWidth = trail->endWidth = 0.15f;
    trail->startColor = trail->endColor = kTrailColor;
    trail->minVertexDistance = 0.05f;

    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({40.0f, 30.0f, 0.0f});
    sun->AddComponent<Light>()->intensity = 0.9f;

    GameObject* box = world.CreateObject("Box");
    // Turned about two axes so that three faces are seen, each at its own angle to the sun,
    // instead of one flat square.
    box->transform().SetEulerAngles({20.0f, 35.0f, 0.0f});
    box->AddComponent<MeshFilter>()->mesh = Mesh::Box({2.4f, 2.4f, 2.4f});
    box->AddComponent<MeshRenderer>()->material = std::make_shared<Material>("Box", kMeshColor);

    world.CreateObject("EventSystem")->AddComponent<EventSystem>();

    GameObject* canvasObject = world.CreateObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    // A 540x960 screen is half of the reference both ways, so the weight between width and height
    // makes no difference there; it counts on screens of another shape.
    scaler->referenceResolution = {1080.0f, 1920.0f};
    scaler->matchWidthOrHeight = 0.5f;
    Transform* canvas = &canvasObject->transform();

    Image* panel = Picture(world, "LabelPanel", canvas, kLabelPanel, kPanelColor);
    Label(world, "Label", &panel->transform(), "Render check\nline two", 44.0f, kLabelColor);

    Image* buttonImage = Picture(world, "Button", canvas, kButton, kButtonColor);
    buttonImage->gameObject().AddComponent<Button>()->onClick.Add(
        nullptr, [] { Log::Info("render check: button clicked"); });
    Label(world, "Caption", &buttonImage->transform(), "Press", 48.0f, glm::vec4(1.0f));

    Image* sliderBack = Picture(world, "Slider", canvas, kSlider, kSliderBackground);
    RectTransform* fillArea =
        Element(world, "Fill Area", &sliderBack->transform(), {{0, 0}, {1, 1}});
    // Both x anchors are 0, so the fill starts with no width at the left edge; the slider receives
    // this rectangle below.
    Image* fill = Picture(world, "Fill", &fillArea->transform(), {{0, 0}, {0, 1}}, kSliderFill);
    RectTransform* handleArea =
        Element(world, "Handle Slide Area", &sliderBack->transform(), {{0, 0}, {1, 1}});
    Image* handle =
        Picture(world, "Handle", &handleArea->transform(), {{0, 0}, {0, 1}}, glm::vec4(1.0f));
    // The handle's anchors span no width either, so without a size of its own it would have
    // nothing to show.
    handle->rectTransform()->sizeDelta = {24.0f, 24.0f};
    auto* slider = sliderBack->gameObject().AddComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->targetGraphic = handle;
    // Set after the rectangles are assigned and without a notice, so the starting value is not
    // logged as a change.
    slider->SetValueWithoutNotify(kSliderValue);
    slider->onValueChanged.Add(nullptr,
                               [](float v) { Log::InfoF("render check: slider at {:.2f}", v); });

    // The panel has the sky's colour, so only the child stands out. The child would reach from
    // 0.10 to 0.50 of the screen's width; the mask cuts it at 0.30.
    Image* clipPanel = Picture(world, "ClipPanel", canvas, kClipPanel, kSky);
    clipPanel->gameObject().AddComponent<RectMask>();
    Picture(world, "Clipped", &clipPanel->transform(), {{0, 0}, {2, 1}}, kClippedColor);

    RectTransform* lineArea = Element(world, "Polyline", canvas, kPolyline);
    auto* line = lineArea->gameObject().AddComponent<UILineRenderer>();
    line->color = kPolylineColor;
    line->lineThickness = 16.0f;
    // Points are in the element's units; the canvas keeps the reference height of 1920 units for
    // a portrait screen, so the area's size follows from the screen's shape.
    auto* canvasComponent = canvasObject->GetComponent<Canvas>();
    const glm::vec2 canvasSize = canvasComponent->size();
    // On a 1080x1920 canvas the area is 864 by 307.2 units, so the point {0.33, 0.8} lands at
    // about (285, 246).
    const glm::vec2 areaSize = canvasSize * (kPolyline.max - kPolyline.min);
    std::vector<glm::vec2> points;
    for (const glm::vec2& p : kPolylinePoints)
        points.push_back(p * areaSize);
    line->SetPoints(std::move(points));

    // With zero or a negative count not even the panel is made, so the plain scene stays as it is.
    if (extraElements > 0) {
        // A clipped panel in the sky area between the box and the button, holding a one-row grid
        // that runs far past its right edge.
        Image* strip = Picture(world, "ExtraPanel", canvas, {{0.02f, 0.64f}, {0.98f, 0.69f}},
                               glm::vec4(0.1f, 0.1f, 0.1f, 0.5f));
        strip->gameObject().AddComponent<RectMask>();
        RectTransform* row = Element(world, "ExtraRow", &strip->transform(), {{0, 0}, {1, 1}});
        auto* grid = row->gameObject().AddComponent<GridLayoutGroup>();
        // Cell and gap take 68 units, so a panel about 1037 units wide shows 15 whole cells; the
        // rest tests the clipping.
        grid->cellSize = {60.0f, 60.0f};
        grid->spacing = {8.0f, 0.0f};
        grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = 1;
        for (int i = 0; i < extraElements; ++i) {
            GameObject* cell = world.CreateObject("Extra" + std::to_string(i), &row->transform());
            // No anchors are set here, because the grid on the parent places the cells.
            cell->AddComponent<RectTransform>();
            // Even cells are pictures, odd ones labels. The red of a picture steps with i % 5 from
            // 0.2 to 0.8: cell 6 gives 1, hence 0.35.
            if (i % 2 == 0) {
                cell->AddComponent<Image>()->color =
                    glm::vec4(0.2f + 0.6f * static_cast<float>(i % 5) / 4.0f, 0.4f, 0.8f, 1.0f);
            } else {
                auto* t = cell->AddComponent<Text>();
                t->text = std::to_string(i);
                t->fontSize = 28.0f;
                t->color = glm::vec4(1.0f);
                t->alignment = TextAnchor::MiddleCenter;
            }
        }
    }
}

}  // namespace render_check
