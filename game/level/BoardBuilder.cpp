#include "game/level/BoardBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILineRenderer.h"
#include "game/content/ContentLoader.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/drawing/UILineDrawer.h"
#include "game/uikit/UiKit.h"
#include "game/walker/LegLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const glm::vec4 kPaper{0.99f, 0.97f, 0.92f, 0.96f};
const glm::vec4 kBoardInk{0.14f, 0.16f, 0.24f, 1.0f};
const glm::vec4 kHint{0.14f, 0.16f, 0.24f, 0.28f};
const glm::vec4 kGlow{1.0f, 0.62f, 0.16f, 0.0f};
constexpr float kGlowWidth = 18.0f;  // canvas units

// The desk the board lies on, under the race view across the whole window: a slate gradient,
// darker towards the player, with a dark rim where the race view ends. On a phone it shows as
// the margin round the paper; on a wide window it fills the sides of the board's column.
const glm::vec4 kDeskTop{0.25f, 0.32f, 0.46f, 1.0f};
const glm::vec4 kDeskBottom{0.12f, 0.16f, 0.26f, 1.0f};
const glm::vec4 kDeskRim{0.07f, 0.09f, 0.15f, 1.0f};
constexpr float kDeskRimHeight = 6.0f;
// Words on the desk: the paper's colour, a little muted (8:1 on the desk's darkest).
const glm::vec4 kDeskText{0.90f, 0.88f, 0.82f, 1.0f};
// A frame round the paper, and the paper's shadow on the desk.
const glm::vec4 kBoardFrameColor{0.36f, 0.44f, 0.60f, 1.0f};
constexpr float kFrameWidth = 8.0f;
const glm::vec4 kPaperShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr float kShadowOffset = 7.0f;

// A picture running from one colour at the bottom to another at the top, smoothed by the
// texture's filtering when stretched over a rectangle.
std::shared_ptr<engine::Texture2D> VerticalGradient(glm::vec4 bottom, glm::vec4 top) {
    constexpr int kRows = 16;
    auto t = std::make_shared<engine::Texture2D>(1, kRows, engine::Texture2D::Format::Rgba8);
    for (int y = 0; y < kRows; ++y) {
        const glm::vec4 c = glm::mix(bottom, top, static_cast<float>(y) / (kRows - 1));
        for (int k = 0; k < 4; ++k)
            t->pixels()[static_cast<std::size_t>(y) * 4 + k] =
                static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
    }
    t->MarkChanged();
    return t;
}

engine::Image* Backing(engine::World& world, const std::string& name, engine::Transform* parent,
                       uikit::Area area, float grow, glm::vec4 color) {
    engine::RectTransform* rt = uikit::Element(world, name, parent, area, -grow);
    auto* image = rt->gameObject().AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Keeps an element over the whole screen with one unit per screen pixel and
// its origin at the bottom left, so that points given in screen pixels land
// where the finger is, whatever the canvas scale.
class ScreenPixelLayer : public engine::Component {
  public:
    // Points are divided by the board's scale before they are drawn; the layer
    // multiplies them back.
    glm::vec2 boardScale{1.0f};

    void OnCreate() override { Fit(); }
    void OnAfterFrame() override { Fit(); }

  private:
    void Fit() {
        auto* rt = gameObject().GetComponent<engine::RectTransform>();
        auto* canvas = gameObject().GetComponentInParent<engine::Canvas>();
        if (!rt || !canvas) return;
        const float scale = canvas->scaleFactor();
        if (!(scale > 0.0f)) return;
        const glm::vec2 screen(static_cast<float>(engine::Screen::width()),
                               static_cast<float>(engine::Screen::height()));
        rt->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, screen);
        rt->transform().SetLocalScale(glm::vec3(boardScale.x / scale, boardScale.y / scale, 1.0f));
    }
};

// Shows the course above the board while the board is up, and over the whole
// screen once it has gone (the end-of-race photo).
class ViewAboveBoard : public engine::Component {
  public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> board;
    float boardTop = 0.0f;

    void OnCreate() override { Fit(); }
    void OnAfterFrame() override { Fit(); }

  private:
    void Fit() {
        if (!camera) return;
        const bool up = board && board->activeInHierarchy();
        const float bottom = up ? boardTop : 0.0f;
        camera->rect = {0.0f, bottom, 1.0f, 1.0f - bottom};
    }
};

}  // namespace

engine::Camera* MakeDrawCamera(engine::World& world, const BoardContent& board) {
    engine::GameObject* o = world.CreateObject("Draw Camera");
    o->transform().SetPosition(board.drawCamera.position);
    o->transform().SetEulerAngles(board.drawCamera.rotation);
    auto* cam = o->AddComponent<engine::Camera>();
    cam->orthographic = board.drawCamera.orthographic;
    cam->orthographicSize = board.drawCamera.orthographicSize;
    cam->fieldOfView = board.drawCamera.fieldOfView;
    cam->nearClipPlane = board.drawCamera.nearClipPlane;
    cam->farClipPlane = board.drawCamera.farClipPlane;
    return cam;
}

BoardObjects BuildDrawingBoard(engine::World& world, engine::Transform& canvasRoot,
                               const BoardContent& b, engine::Camera* mainCamera,
                               engine::Camera* drawCamera, LegLibrary* library) {
    BoardObjects out;
    const glm::vec2 screen(b.referenceScreen);
    const uikit::Area area{b.rectMin / screen, (b.rectMin + b.rectSize) / screen};

    // The whole board: paper, hint and stroke; the race controller hides it at the end.
    engine::RectTransform* holder = uikit::Element(world, "DrawingBoard", &canvasRoot);
    out.board = &holder->gameObject();

    // The desk under the race view, the width of the window, and its rim along the view's edge.
    engine::Image* desk = Backing(world, "BoardDesk", &holder->transform(),
                                  {{0.0f, 0.0f}, {1.0f, area.max.y}}, 0.0f, glm::vec4(1.0f));
    desk->sprite = VerticalGradient(kDeskBottom, kDeskTop);
    engine::Image* rim = Backing(world, "BoardDeskRim", &holder->transform(), {}, 0.0f, kDeskRim);
    rim->rectTransform()->Set({0.0f, area.max.y}, {1.0f, area.max.y}, {0.5f, 1.0f}, {0.0f, 0.0f},
                              {0.0f, kDeskRimHeight});

    // The paper keeps the portrait reference's width, centred: on a landscape or square window
    // the board (and so the largest leg one can draw) is the same as on a phone.
    engine::RectTransform* column = uikit::Element(world, "BoardColumn", &holder->transform());
    column->Set({0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                {uikit::kReferenceWidth, 0.0f});

    // The paper's shadow on the desk and its frame, behind the glow and the paper.
    engine::Image* shadow =
        Backing(world, "BoardShadow", &column->transform(), area, kFrameWidth, kPaperShadow);
    engine::RectTransform* shade = shadow->rectTransform();
    shade->SetAnchoredPosition(shade->anchoredPosition() +
                               glm::vec2(kShadowOffset, -kShadowOffset));
    Backing(world, "BoardFrame", &column->transform(), area, kFrameWidth, kBoardFrameColor);

    // The glow around the paper, drawn behind it.
    engine::RectTransform* glowArea =
        uikit::Element(world, "BoardGlow", &column->transform(), area, -kGlowWidth);
    out.glow = glowArea->gameObject().AddComponent<engine::Image>();
    out.glow->color = kGlow;
    out.glow->raycastTarget = false;
    out.glow->SetEnabled(false);
    // The board's paper: the element a press selects.
    engine::Image* paper = uikit::Panel(world, "DrawingBox", &column->transform(), area, kPaper);
    paper->gameObject().SetTag("DrawingBox");
    auto* select = paper->gameObject().AddComponent<engine::Selectable>();
    select->highlightedColor = select->pressedColor = select->normalColor;  // paper stays paper
    paper->transform().SetLocalScale({b.scale.x, b.scale.y, 1.0f});

    // The hint, in the paper's own units.
    engine::RectTransform* hintArea = uikit::Element(world, "Hint", &paper->transform());
    auto* hintLine = hintArea->gameObject().AddComponent<engine::UILineRenderer>();
    hintLine->color = kHint;
    hintLine->lineThickness = 18.0f;
    auto* guide = hintArea->gameObject().AddComponent<GuideLineRendererDrawLoop>();
    guide->uILineRenderer.Reset(hintLine);
    // The paper's size in canvas units, from the reference screen's shape.
    const glm::vec2 canvasSize(uikit::kReferenceWidth,
                               uikit::kReferenceWidth * screen.y / screen.x);
    const glm::vec2 paperSize = canvasSize * (area.max - area.min);
    for (const glm::vec2& f : b.hint)
        guide->positions.push_back(f * paperSize);
    out.guide = guide;

    // In a wide window the desk left of the board carries a reminder of how the board works,
    // under the chest, through the countdown and the race.
    engine::Text* tip = uikit::LabelAt(world, "DeskTip", &holder->transform(),
                                       {{0.25f, 0.0f}, {-270.0f, 150.0f}, {900.0f, 160.0f}},
                                       "DRAW A NEW SHAPE ANY TIME:\nIT BECOMES BOTH LEGS AT ONCE",
                                       uikit::theme().bodyTextSize, kDeskText);
    uikit::ShowWhenWide(tip->gameObject(), {{0.25f, 0.0f}, {-270.0f, 150.0f}, {900.0f, 160.0f}});

    // The stroke being drawn, in screen pixels over the whole screen.
    engine::RectTransform* strokeArea = uikit::Element(world, "Stroke", &holder->transform());
    strokeArea->gameObject().AddComponent<ScreenPixelLayer>()->boardScale = b.scale;
    auto* stroke = strokeArea->gameObject().AddComponent<engine::UILineRenderer>();
    stroke->color = kBoardInk;
    stroke->lineThickness = 10.0f;
    stroke->SetEnabled(false);

    auto* drawer = holder->gameObject().AddComponent<UILineDrawer>();
    drawer->mainCamera.Reset(mainCamera);
    drawer->drawCamera.Reset(drawCamera);
    drawer->uiLineRenderer.Reset(stroke);
    drawer->rectTransform.Reset(paper->rectTransform());
    drawer->minDistanceBetweenPoints = b.minDistanceBetweenPoints;
    drawer->lib.Reset(library);
    out.drawer = drawer;

    if (mainCamera) {
        auto* view = mainCamera->gameObject().AddComponent<ViewAboveBoard>();
        view->camera.Reset(mainCamera);
        view->board.Reset(out.board);
        view->boardTop = area.max.y;
    }
    return out;
}
