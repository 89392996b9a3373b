/*
 * Builds screen pieces as objects with a RectTransform plus images, texts and controls, and adds
 * small components that keep their look and place up to date afterwards. The larger builders are
 * made from the smaller ones: Element or ElementAt sets the rectangle, Fill or Write adds the
 * graphic, and cards, buttons, switches and whole screens stack these. The components compare the
 * current state with what is shown on enable and again on frame callbacks, so window changes and
 * state set by other code need no notification. The theme and the drawn icons are made on first
 * use and shared from then on.
 */
#include "game/uikit/UiKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/uikit/UIScreen.h"

using namespace engine;

namespace uikit {

namespace {

// Shrinks a fixed-size panel, children and all, until it fits inside its parent with a margin,
// below a band left free at the top; a panel made for a tall phone stays whole in a wide window.
class FitInParent : public Component {
  public:
    // The unscaled size the piece was laid out for. It must match the rectangle's real size, since
    // the scale is worked out from this field and not from the rectangle.
    glm::vec2 size{100.0f};
    float top = 0.0f;  // canvas units at the parent's top the panel keeps clear of

    void OnEnable() override { Fit(); }
    void OnFrame() override { Fit(); }

  private:
    // Computes the scale afresh from the parent's current size, never from the previous scale, so
    // repeated calls do not add up and the panel grows back when the window does.
    void Fit() {
        auto* self = gameObject().GetComponent<RectTransform>();
        RectTransform* parent = self ? self->parentRect() : nullptr;
        if (!parent) return;
        // A panel under the menu bar has the bar as its margin at the top.
        const glm::vec2 whole = parent->rect().size();
        const glm::vec2 room =
            top > 0.0f ? glm::vec2(whole.x * 0.96f, whole.y - top - 20.0f) : whole * 0.96f;
        // The tighter axis decides, and 1 is the ceiling, so a panel is never enlarged. With a 900
        // x 1900 panel, `top` 160 and a 1080 x 1920 parent, the room is 1036.8 x 1740, the ratios
        // are 1.15 and 0.92, and the scale becomes 0.92. The floor of 0.05 keeps the scale
        // positive when the parent is lower than the band at the top.
        const float s = std::clamp(std::min(room.x / size.x, room.y / size.y), 0.05f, 1.0f);
        if (transform().localScale() != glm::vec3(s, s, 1.0f))
            transform().SetLocalScale({s, s, 1.0f});
    }
};

// Puts its piece at `wide` while the canvas is a wide window, and back where it was built
// otherwise (the built place is read once, when it first becomes active).
class WidePlacement : public Component {
  public:
    Spot wide;
    bool onlyWhenWide = false;  // drawn only in a wide window

    void OnEnable() override { Place(); }
    void OnAfterFrame() override { Place(); }

  private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
    };
    // Acts only when the canvas crosses between narrow and wide. Between crossings the rectangle
    // is left alone.
    void Place() {
        auto* rt = gameObject().GetComponent<RectTransform>();
        if (!rt) return;
        // Must be read before the first Set below, or the wide place would be remembered as the
        // built one.
        if (!built_)
            built_ = Placement{rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition(),
                               rt->sizeDelta};
        const bool isWide = IsWide(*rt);
        // `placed_` lets the first pass through even in a narrow window, where `isWide` already
        // equals the initial `wideNow_`; without it an `onlyWhenWide` piece would stay visible
        // there.
        if (isWide == wideNow_ && placed_) return;
        if (isWide)
            rt->Set(wide.anchor, wide.anchor, {0.5f, 0.5f}, wide.position, wide.size);
        else
            rt->Set(built_->anchorMin, built_->anchorMax, built_->pivot, built_->position,
                    built_->size);
        wideNow_ = isWide;
        placed_ = true;
        // Switches the graphics and not the object, which stays active so that this component can
        // go on watching the canvas. The graphics are collected at each crossing, so one added
        // later is first switched at the next crossing.
        if (onlyWhenWide) {
            std::vector<Graphic*> graphics;
            gameObject().GetComponentsInChildren<Graphic>(graphics, true);
            for (Graphic* g : graphics)
                g->SetEnabled(isWide);
        }
    }
    std::optional<Placement> built_;
    bool wideNow_ = false;
    bool placed_ = false;
};

// Shows a switch's state: the "ON" plate while it is on, the "OFF" beneath it while off.
class SwitchLook : public Component {
  public:
    Ref<Toggle> toggle;
    Ref<GameObject> onPlate;
    Ref<GameObject> offLabel;

    void OnEnable() override { Show(); }
    void OnFrame() override { Show(); }

  private:
    // Reads the toggle each time instead of listening for clicks, so a state set by code shows as
    // well as one set by a press.
    void Show() {
        if (!toggle) return;
        const bool on = toggle->isOn();
        if (onPlate && onPlate->activeSelf() != on) onPlate->SetActive(on);
        // The label must be the opposite of the switch, so equal values mean it is out of date:
        // switch on and label active gives SetActive(false).
        if (offLabel && offLabel->activeSelf() == on) offLabel->SetActive(!on);
    }
};

// Gives a button that cannot be pressed the flat grey look of a disabled control, whatever its
// own colours, and gives them back when it can be pressed again. Colours that other code sets
// meanwhile (a card that turns its button another colour) are kept for when it comes back.
class DisabledLook : public Component {
  public:
    Ref<Button> button;
    Ref<Image> plate;
    Ref<Graphic> content;  // the caption or the icon

    void OnEnable() override { Apply(); }
    void OnAfterFrame() override { Apply(); }

  private:
    // While the button is disabled, any colour other than the theme's grey counts as the button's
    // own: it is stored and painted over. A green plate is stored as green and turned grey; if
    // other code then paints it gold, the next pass stores gold, and enabling the button brings
    // back gold.
    void Apply() {
        if (!button) return;
        const Theme& th = theme();
        const bool off = !button->interactable;
        if (off) {
            if (plate && plate->color != th.disabledPlate) {
                plateColor_ = plate->color;
                plate->color = th.disabledPlate;
            }
            if (content && content->color != th.disabledText) {
                contentColor_ = content->color;
                content->color = th.disabledText;
            }
        } else if (dimmed_) {
            // Restored only where the grey is still showing, so a colour set in the same frame as
            // the button was enabled is not overwritten by the stored one.
            if (plate && plate->color == th.disabledPlate) plate->color = plateColor_;
            if (content && content->color == th.disabledText) content->color = contentColor_;
        }
        // Remembering the last state limits the restore to the first pass after a disabled spell;
        // later passes leave an enabled button's colours alone.
        dimmed_ = off;
    }

    bool dimmed_ = false;
    glm::vec4 plateColor_{1.0f};
    glm::vec4 contentColor_{1.0f};
};

// A white picture of `size` pixels whose coverage at a point (pixel centres, -1..1 on both
// axes, y up) `inside` gives, smoothed over one pixel at the edges by sampling.
template <typename Inside>
std::shared_ptr<Texture2D> DrawIcon(int size, Inside inside) {
    auto texture = std::make_shared<Texture2D>(size, size, Texture2D::Format::Rgba8);
    std::vector<std::uint8_t>& px = texture->pixels();
    // Sixteen samples a pixel, each at the centre of its own small square. The count of hits
    // becomes the alpha: 8 of 16 gives 255 * 8 / 16 = 127.
    constexpr int kSamples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (x + (sx + 0.5f) / kSamples) / size * 2.0f - 1.0f;
                    // Row 0 gives `v` near -1, so the first row of pixels is the bottom of the
                    // picture.
                    const float v = (y + (sy + 0.5f) / kSamples) / size * 2.0f - 1.0f;
                    if (inside(u, v)) ++hits;
                }
            }
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            // Clear pixels are white too, so filtering between neighbours brings no dark fringe to
            // the edges, and a tint colours the whole shape evenly.
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<std::uint8_t>(255 * hits / (kSamples * kSamples));
        }
    }
    texture->MarkChanged();
    return texture;
}

}  // namespace

const Theme& theme() {
    static const Theme kTheme;
    return kTheme;
}

GameObject* MakeCanvas(World& world, const std::string& name, int sortOrder) {
    // Looked up each time, so several canvases in one world share a single event system.
    if (!world.FindObjectOfType<EventSystem>(true))
        world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasObject = world.CreateObject(name);
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>()->sortingOrder = sortOrder;
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    // A 1920 x 1080 window is scaled by the smaller of 1920 / 1080 and 1080 / 1920, which is
    // 0.5625, and so gets a canvas about 3413 x 1920. A 360 x 800 phone is scaled by a third and
    // gets 1080 x 2400.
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
    // With anchors apart, the last argument is added to the anchored area's size. An inset of 10
    // takes 20 off each axis, and the centred pivot shares that as 10 on each side.
    rt->Set(area.min, area.max, {0.5f, 0.5f}, {0.0f, 0.0f}, {-2.0f * inset, -2.0f * inset});
    return rt;
}

RectTransform* ElementAt(World& world, const std::string& name, Transform* parent, Spot spot) {
    GameObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors are the same point, so here the last argument is the full size, independent of
    // the parent's.
    rt->Set(spot.anchor, spot.anchor, {0.5f, 0.5f}, spot.position, spot.size);
    return rt;
}

namespace {
Image* Fill(RectTransform* rt, glm::vec4 color, bool catchesPointer) {
    auto* img = rt->gameObject().AddComponent<Image>();
    img->color = color;
    img->raycastTarget = catchesPointer;
    return img;
}

Text* Write(RectTransform* rt, const std::string& text, float fontSize, glm::vec4 color) {
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    // Captions lie over button plates; letting the pointer through leaves the press to the plate.
    t->raycastTarget = false;
    return t;
}

// Disabled, the button shows the kit's flat grey instead of a paler copy of its colour.
void LookDisabled(Button* button, Image* plate, Graphic* content) {
    // A white tint changes nothing, so the grey that DisabledLook writes into the plate appears
    // exactly as the theme gives it.
    button->disabledColor = glm::vec4(1.0f);
    auto* look = button->gameObject().AddComponent<DisabledLook>();
    look->button.Reset(button);
    look->plate.Reset(plate);
    look->content.Reset(content);
}

// Turns an existing plate into a button. The plate must catch the pointer, as those from Panel
// and, by default, PanelAt do, because the caption does not. `captionOut` may be null when the
// caller has no need to change the text later.
Button* Buttonise(World& world, const std::string& name, Image* plate, const std::string& caption,
                  float fontSize, Text** captionOut, glm::vec4 textColor) {
    auto* button = plate->gameObject().AddComponent<Button>();
    // A little in from the edges, so a long caption wraps before it touches them.
    Text* text = Label(world, name + "Text", &plate->transform(), {}, caption, fontSize, textColor);
    // Leaves 15 units free at the left and right and 5 at the top and bottom.
    text->rectTransform()->sizeDelta = {-30.0f, -10.0f};
    if (captionOut) *captionOut = text;
    LookDisabled(button, plate, text);
    return button;
}
}  // namespace

// Always catches the pointer; a builder that wants a decoration on top of a control turns
// `raycastTarget` off afterwards, as IconButton and ToggleRow do.
Image* Panel(World& world, const std::string& name, Transform* parent, Area area, glm::vec4 color) {
    return Fill(Element(world, name, parent, area), color, true);
}

Image* PanelAt(World& world, const std::string& name, Transform* parent, Spot spot, glm::vec4 color,
               bool catchesPointer) {
    return Fill(ElementAt(world, name, parent, spot), color, catchesPointer);
}

Text* Label(World& world, const std::string& name, Transform* parent, Area area,
            const std::string& text, float fontSize, glm::vec4 color) {
    return Write(Element(world, name, parent, area), text, fontSize, color);
}

Text* LabelAt(World& world, const std::string& name, Transform* parent, Spot spot,
              const std::string& text, float fontSize, glm::vec4 color) {
    return Write(ElementAt(world, name, parent, spot), text, fontSize, color);
}

Text* ReadableLabel(World& world, const std::string& name, Transform* parent, Spot spot,
                    const std::string& text, float fontSize) {
    Image* plate = PanelAt(world, name + "Plate", parent, spot, theme().textPlate, false);
    Text* label = Label(world, name, &plate->transform(), {}, text, fontSize, theme().ink);
    // A margin of 12 units at the sides and 4 above and below. The text returned is the plate's
    // child, so hiding or moving the pair means acting on its parent.
    label->rectTransform()->sizeDelta = {-24.0f, -8.0f};
    return label;
}

Button* CaptionButton(World& world, const std::string& name, Transform* parent, Area area,
                      const std::string& caption, glm::vec4 color, float fontSize,
                      Text** captionOut, glm::vec4 textColor) {
    return Buttonise(world, name, Panel(world, name, parent, area, color), caption, fontSize,
                     captionOut, textColor);
}

Button* CaptionButtonAt(World& world, const std::string& name, Transform* parent, Spot spot,
                        const std::string& caption, glm::vec4 color, float fontSize,
                        Text** captionOut, glm::vec4 textColor) {
    return Buttonise(world, name, PanelAt(world, name, parent, spot, color), caption, fontSize,
                     captionOut, textColor);
}

Button* IconButton(World& world, const std::string& name, Transform* parent, Spot spot,
                   std::shared_ptr<Texture2D> icon, glm::vec4 color, glm::vec4 iconColor) {
    Image* plate = PanelAt(world, name, parent, spot, color);
    auto* button = plate->gameObject().AddComponent<Button>();
    Image* picture = Panel(world, name + "Icon", &plate->transform(), Area{}, iconColor);
    // The icon fills the plate's area less 30 percent, so a plate of 100 units shows a picture of
    // 70, centred.
    picture->rectTransform()->sizeDelta = -0.3f * spot.size;
    picture->sprite = std::move(icon);
    picture->raycastTarget = false;
    LookDisabled(button, plate, picture);
    return button;
}

// Does nothing for a null text. The alpha is kept, so a label that is fading stays as faint as it
// was. The rim has a floor of 9 units, which means the default `width` of 5 also comes out as 9.
void Readable(Text* text, float width, bool panel) {
    if (!text) return;
    text->color = glm::vec4(1.0f, 1.0f, 1.0f, text->color.a);
    text->outlineColor = {0.06f, 0.07f, 0.11f, 1.0f};
    // At least three pixels on a 360 x 640 phone, where a canvas unit is a third of a pixel: a
    // thinner line vanishes into the letters' soft edge.
    text->outlineWidth = std::max(width, 9.0f);
    // Without `panel` the backdrop fields are left as they are, so a call with false does not
    // remove a panel given earlier.
    if (panel) {
        text->backdropColor = {0.08f, 0.09f, 0.14f, 0.82f};
        text->backdropPadding = {36.0f, 18.0f};
    }
}

// The background carries the Slider and holds two full-size areas, one for the fill and one for
// the handle. Both pieces start as strips of no width at the left edge, and the slider is handed
// their rectangles.
Slider* ProgressSlider(World& world, const std::string& name, Transform* parent, Area area,
                       glm::vec4 back, glm::vec4 fill, glm::vec4 handle, bool interactable) {
    Image* background = Panel(world, name, parent, area, back);
    RectTransform* fillArea = Element(world, "Fill Area", &background->transform());
    Image* fillImage = Panel(world, "Fill", &fillArea->transform(), {{0, 0}, {0, 1}}, fill);
    RectTransform* handleArea = Element(world, "Handle Slide Area", &background->transform());
    Image* handleImage = Panel(world, "Handle", &handleArea->transform(), {{0, 0}, {0, 1}}, handle);
    // The handle's anchors meet in x and span the area in y, so it is 40 units wide and 20 taller
    // than the track.
    handleImage->rectTransform()->sizeDelta = {40.0f, 20.0f};
    auto* slider = background->gameObject().AddComponent<Slider>();
    slider->fillRect = fillImage->rectTransform();
    slider->handleRect = handleImage->rectTransform();
    slider->targetGraphic = handleImage;
    slider->interactable = interactable;
    if (!interactable) background->raycastTarget = false;
    return slider;
}

// The frame is what a list or grid places; the plate inside is what the caller gets. Hiding or
// removing a whole card therefore goes through the returned image's parent.
Image* Card(World& world, const std::string& name, Transform* parent, Area area, glm::vec4 color) {
    Image* frame = Panel(world, name, parent, area, theme().ink);
    Image* inner = Panel(world, name + "Plate", &frame->transform(), Area{}, color);
    // Shows 6 units of the ink frame on every side.
    inner->rectTransform()->sizeDelta = {-12.0f, -12.0f};
    return inner;
}

GridLayoutGroup* List(World& world, const std::string& name, Transform* parent, Area area,
                      float rowHeight, float width, float spacing) {
    RectTransform* rt = Element(world, name, parent, area);
    auto* grid = rt->gameObject().AddComponent<GridLayoutGroup>();
    // The row width comes from `width` and not from `area`, so the caller has to match the two.
    // With rows of 130 and a spacing of 24, the third row starts 308 units below the first.
    grid->cellSize = {width, rowHeight};
    grid->spacing = {0.0f, spacing};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    return grid;
}

GridLayoutGroup* Grid(World& world, const std::string& name, Transform* parent, Area area,
                      glm::vec2 cellSize, int columns, glm::vec2 spacing) {
    RectTransform* rt = Element(world, name, parent, area);
    auto* grid = rt->gameObject().AddComponent<GridLayoutGroup>();
    // Cells keep this size whatever the area is: three columns of 300 with 24 between them need
    // 948 units.
    grid->cellSize = cellSize;
    grid->spacing = spacing;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = columns;
    return grid;
}

Toggle* ToggleRow(World& world, const std::string& name, Transform& list,
                  const std::string& caption) {
    const Theme& th = theme();
    Image* row = Card(world, name + "Row", &list, Area{}, th.paper);
    Text* text = Label(world, name + "Caption", &row->transform(), {{0.05f, 0.0f}, {0.65f, 1.0f}},
                       caption, th.bodyTextSize, th.ink);
    text->alignment = TextAnchor::MiddleLeft;
    // The switch: a grey track reading "OFF", covered by a green "ON" plate while on.
    Image* track =
        PanelAt(world, name, &row->transform(), Spot{{1.0f, 0.5f}, {-130, 0}, {190, 90}}, th.grey);
    // The toggle sits on the track, so a press counts on the 190 x 90 switch and not on the
    // caption or the rest of the row.
    auto* toggle = track->gameObject().AddComponent<Toggle>();
    Text* off =
        Label(world, name + "Off", &track->transform(), {}, "OFF", th.smallTextSize, th.paper);
    // Made after the "OFF" label, so it is drawn over it. Its own "ON" text is its child and
    // appears and vanishes with it.
    Image* knob = Panel(world, name + "Knob", &track->transform(), Area{}, th.green);
    knob->raycastTarget = false;
    Label(world, name + "On", &knob->transform(), {}, "ON", th.smallTextSize, th.ink);
    toggle->targetGraphic = track;
    // Placed on the track, which stays active while the plates it controls are switched on and
    // off.
    auto* look = track->gameObject().AddComponent<SwitchLook>();
    look->toggle.Reset(toggle);
    look->onPlate.Reset(&knob->gameObject());
    look->offLabel.Reset(&off->gameObject());
    return toggle;
}

// Measures the canvas and not the piece, so every piece on one canvas gets the same answer.
// Without a canvas above it, or a RectTransform on that canvas, the answer is false.
bool IsWide(const RectTransform& rect) {
    const auto* canvas = rect.gameObject().GetComponentInParent<Canvas>();
    const auto* root = canvas ? canvas->gameObject().GetComponent<RectTransform>() : nullptr;
    // On a canvas 1920 units high, a square window is 1920 wide and not yet wide, while a 16:9
    // window is about 3413 wide and is.
    return root && root->rect().width >= kWideCanvasWidth;
}

void PlaceWhenWide(GameObject& piece, Spot wide) {
    piece.AddComponent<WidePlacement>()->wide = wide;
}

void ShowWhenWide(GameObject& piece, Spot wide) {
    auto* placement = piece.AddComponent<WidePlacement>();
    placement->wide = wide;
    placement->onlyWhenWide = true;
}

// Leaves `top` at zero, so the piece may take up 96 percent of the parent in both directions with
// no band kept free.
void KeepInside(GameObject& piece, glm::vec2 size) {
    piece.AddComponent<FitInParent>()->size = size;
}

Text* Balance(World& world, const std::string& name, Transform* parent, Spot spot, float fontSize) {
    const Theme& th = theme();
    Image* plate = PanelAt(world, name, parent, spot, th.textPlate, false);
    // All offsets follow from the plate's height. At a height of 100 the coin is 72 across with
    // its centre 55 from the left edge, so it spans 19 to 91.
    const float coin = spot.size.y * 0.72f;
    Image* icon =
        PanelAt(world, name + "Coin", &plate->transform(),
                Spot{{0.0f, 0.5f}, {spot.size.y * 0.55f, 0.0f}, {coin, coin}}, th.gold, false);
    icon->sprite = CoinIcon();
    Text* amount = Label(world, name + "Amount", &plate->transform(), {{0.0f, 0.0f}, {1.0f, 1.0f}},
                         "0", fontSize, th.ink);
    // At a height of 100 the text is 110 narrower than the plate and moved 50 to the right: it
    // starts 105 from the left, clear of the coin, and ends 5 before the right edge.
    amount->rectTransform()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {spot.size.y * 0.5f, 0.0f},
                                 {-spot.size.y * 1.1f, 0.0f});
    amount->alignment = TextAnchor::MiddleLeft;
    return amount;
}

// Drawn on the first call and shared by every later one, like the other icons here, so changing
// its pixels would change it everywhere it is shown. Colour belongs on the Image instead.
std::shared_ptr<Texture2D> CoinIcon() {
    // A disc with a ring pressed into it.
    static const std::shared_ptr<Texture2D> kIcon = DrawIcon(96, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        // The ring between 0.66 and 0.76 of the radius is left clear, so whatever lies behind the
        // coin shows through.
        return r <= 0.96f && (r < 0.66f || r > 0.76f);
    });
    return kIcon;
}

std::shared_ptr<Texture2D> GearIcon() {
    // Eight teeth round a wheel with a hole.
    static const std::shared_ptr<Texture2D> kIcon = DrawIcon(96, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float a = std::atan2(v, u);
        // The cosine peaks eight times a turn, once for each tooth. At angle 0 it is 1 and the
        // edge lies at 0.95; at 22.5 degrees it is -1 and the edge drops to 0.72. The limit of
        // 0.25 makes the teeth a little narrower than the gaps.
        const float tooth = std::cos(a * 8.0f) > 0.25f ? 0.95f : 0.72f;
        return r <= tooth && r >= 0.30f;
    });
    return kIcon;
}

std::shared_ptr<Texture2D> ShieldIcon() {
    // A shield with a band down its middle: straight shoulders, sides that curve to a point.
    static const std::shared_ptr<Texture2D> kIcon = DrawIcon(96, [](float u, float v) {
        // Half the shield's width at height `y`. Outside the shield it is -1, which no absolute
        // value can be under. The upper 40 percent has full width; below that a square root
        // narrows it to zero, so halfway down the curve about 71 percent remains.
        auto halfWidth = [](float y, float top, float bottom, float width) {
            if (y > top || y < bottom) return -1.0f;
            const float shoulder = top - 0.4f * (top - bottom);
            if (y >= shoulder) return width;
            return width * std::sqrt(std::max(0.0f, (y - bottom) / (shoulder - bottom)));
        };
        const bool outer = std::abs(u) <= halfWidth(v, 0.88f, -0.95f, 0.78f);
        const bool inner = std::abs(u) <= halfWidth(v, 0.70f, -0.70f, 0.58f);
        const bool band = std::abs(u) <= 0.12f;
        // Fills the rim between the two outlines and the band. At (0.7, 0.5) the point is outside
        // the inner outline and filled; at (0.3, 0.5) it is inside it, off the band, and clear.
        return outer && (!inner || band);
    });
    return kIcon;
}

// Nests backdrop, ink frame and paper plate, with the title, close button and body on the plate.
// The fitting component is on the frame, so a small window shrinks the panel with all its content
// while the backdrop still covers everything.
ScreenParts MakeScreen(World& world, const std::string& name, Transform& canvas,
                       const std::string& title, glm::vec2 size) {
    const Theme& th = theme();
    ScreenParts parts;
    // The backdrop dims the game and takes every press that misses the panel.
    Image* backdrop = Panel(world, name, &canvas, Area{}, th.backdrop);
    parts.root = &backdrop->gameObject();
    // The panel opens under the menu bar (its gear, shield and balance stay in sight above it).
    Image* frame = PanelAt(world, name + "Panel", &backdrop->transform(),
                           Spot{{0.5f, 0.5f}, {0.0f, -kMenuBarHeight * 0.5f}, size}, th.ink);
    frame->gameObject().AddComponent<FitInParent>()->size = size;
    // The frame's centre is half a bar's height below the middle, which matches this band. On a
    // canvas 1920 high, the tallest fitted panel is 1740 and spans 10 to 1750 from the bottom,
    // under a bar that begins at 1760.
    frame->gameObject().GetComponent<FitInParent>()->top = kMenuBarHeight;
    parts.panel = Panel(world, name + "Plate", &frame->transform(), Area{}, th.paper);
    parts.panel->rectTransform()->sizeDelta = {-14.0f, -14.0f};
    Transform* plate = &parts.panel->transform();
    // Narrowed and moved 40 to the left to clear the close button. For a 900 wide screen the plate
    // is 886 wide, the title spans 83 to 723 and the button 751 to 861.
    parts.title =
        LabelAt(world, name + "Title", plate, Spot{{0.5f, 1.0f}, {-40, -80}, {size.x - 260, 110}},
                title, th.titleSize, th.ink);
    // Has no action of its own until BindClose connects it to a screen.
    parts.close =
        CaptionButtonAt(world, name + "Close", plate, Spot{{1.0f, 1.0f}, {-80, -80}, {110, 110}},
                        "X", th.red, th.buttonTextSize);
    parts.body = &Element(world, name + "Body", plate, Area{})->transform();
    auto* body = parts.body->gameObject().GetComponent<RectTransform>();
    // Leaves 30 units at the sides and the bottom and 190 at the top, below the title, which ends
    // 135 down.
    body->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0.0f, -80.0f}, {-60.0f, -220.0f});
    return parts;
}

// `parts.panel` is the inner plate, so the rectangle to resize is its parent, the frame. The plate
// and the body are stretched over their parents and follow.
void ResizeScreen(const ScreenParts& parts, glm::vec2 size) {
    RectTransform* frame = parts.panel ? parts.panel->rectTransform()->parentRect() : nullptr;
    if (!frame) return;
    frame->sizeDelta = size;
    // Has to change together with the frame: with the old size left here, a panel grown from 1000
    // to 1900 high would still get scale 1 and reach past the window.
    if (auto* fit = frame->gameObject().GetComponent<FitInParent>()) fit->size = size;
}

// Connects only the button; the back key is handled in UIScreen::OnFrame. Does nothing if either
// the button or the screen is null.
void BindClose(const ScreenParts& parts, UIScreen* screen) {
    if (!parts.close || !screen) return;
    engine::Ref<UIScreen> target(screen);
    // The handler holds a Ref and looks the screen up at each click, so a click after the screen
    // is gone does nothing. CloseThis is virtual, so a screen's own override runs here too.
    parts.close->onClick.Add(screen, [target] {
        if (UIScreen* s = target.Get()) s->CloseThis();
    });
}

}  // namespace uikit
