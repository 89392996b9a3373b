// The canvas headless: layout of rectangles, the scaler, hit tests and selection through the event
// system, buttons, toggles, sliders, the grid layout, clipping, text and polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UILineRenderer.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Builds a world with input, the UI system, an event system and one canvas. Tests add elements
// under the canvas, feed input through `InputFeed` and call `Frame` to let the systems act on it,
// then look at rectangles, selection or painted vertices.
class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With this size and no scaler on the canvas, one canvas unit is one pixel, so tests can
        // write screen coordinates directly.
        Screen::SetSize(540, 960);
        // The input feed is static and shared by the tests. It is reset before and after each one
        // so that a finger or button left down does not reach the next.
        InputFeed::Reset();
        world.AddSystem(&input);
        world.AddSystem(&ui);
        events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
        GameObject* c = world.CreateObject("Canvas");
        c->AddComponent<RectTransform>();
        canvas = c->AddComponent<Canvas>();
        LayoutCanvases(world);
    }
    void TearDown() override { InputFeed::Reset(); }

    // An element with a rectangle; stretched over its parent when no size is given.
    RectTransform* Element(const std::string& name, Transform* parent, glm::vec2 aMin,
                           glm::vec2 aMax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
        GameObject* o = world.CreateObject(name, parent ? parent : &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->Set(aMin, aMax, pivot, pos, size);
        return rt;
    }
    // An image covering the screen rectangle (x, y, w, h) under the canvas (scale 1).
    Image* Picture(const std::string& name, Rect r, Transform* parent = nullptr) {
        // Anchors and pivot are all zero, so the position is measured from the parent's lower left
        // corner. With a parent given, `r` is therefore relative to that parent and not to the
        // screen.
        RectTransform* rt =
            Element(name, parent, {0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
        return rt->gameObject().AddComponent<Image>();
    }
    void Frame() { runner.Step(1.0 / 60.0); }
    void MouseAt(glm::vec2 p) {
        // Feeding input changes nothing by itself; the event system has the new position after the
        // frame that follows.
        InputFeed::MouseMove(p);
        Frame();
    }

    World world;
    // Bound to `world` when it is constructed, so it must stay declared after it.
    FrameRunner runner{world};
    InputSystem input;
    UiSystem ui;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST(CanvasScalerTest, KeepsThePortraitReferenceOnAnyScreen) {
    using Mode = CanvasScaler::ScreenMatchMode;
    // Matching blends the ratios to 1080 by 1920 as powers, not as a plain average. For 1920x1080
    // they are 1.778 and 0.5625, and at match 0.5 the result is sqrt(1.778 * 0.5625) = 1. Expand
    // takes the smaller ratio, so the same screen gives 0.5625 and `match` has no effect.
    struct Case {
        int w, h;
        Mode mode;
        float match, scale;
    } cases[] = {
        {540, 960, Mode::MatchWidthOrHeight, 0.5f, 0.5f},
        {1080, 1920, Mode::MatchWidthOrHeight, 0.5f, 1.0f},
        {1920, 1080, Mode::MatchWidthOrHeight, 0.5f, 1.0f},
        {540, 1200, Mode::MatchWidthOrHeight, 0.0f, 0.5f},
        {540, 1200, Mode::MatchWidthOrHeight, 1.0f, 0.625f},
        {2160, 3840, Mode::MatchWidthOrHeight, 0.5f, 2.0f},
        // Expand: the width on screens narrower than 9:16, the height on wider ones.
        {540, 960, Mode::Expand, 0.5f, 0.5f},
        {540, 1200, Mode::Expand, 0.5f, 0.5f},
        {1920, 1080, Mode::Expand, 0.5f, 0.5625f},
        {1280, 720, Mode::Expand, 0.5f, 0.375f},
        {960, 960, Mode::Expand, 0.5f, 0.5f},
    };
    World world;
    GameObject* o = world.CreateObject("Canvas");
    o->AddComponent<RectTransform>();
    auto* canvas = o->AddComponent<Canvas>();
    auto* scaler = o->AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        // Read straight after the fields were set, with no frame or layout in between, so the
        // factor must follow the current screen and settings.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas->size().x * c.scale, static_cast<float>(c.w), 1e-2f);
        EXPECT_NEAR(canvas->size().y * c.scale, static_cast<float>(c.h), 1e-2f);
        if (c.mode == Mode::Expand) {
            // The reference rectangle always fits.
            EXPECT_GE(canvas->size().x, 1080.0f - 1e-2f) << c.w << "x" << c.h;
            EXPECT_GE(canvas->size().y, 1920.0f - 1e-2f) << c.w << "x" << c.h;
        }
    }
    // The screen size is static, so it is put back for the tests that run later.
    Screen::SetSize(540, 960);
}

TEST_F(CanvasTest, AnchorsPivotPositionAndSizeGiveTheScreenRectangle) {
    // Centred: the anchor is at (270, 480), and half the size off gives (220, 455). When the
    // anchors are apart, the size is added to the span between them: the full stretch is 540 - 20
    // = 520 wide, and the one across is 0.5 * 540 = 270 wide.
    struct Case {
        const char* what;
        glm::vec2 aMin, aMax, pivot, pos, size;
        Rect screen;
    } cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},
        {"lower left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"upper right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {430, 890, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {10, 20, 520, 920}},
        {"stretched across",
         {.25f, .5f},
         {.75f, .5f},
         {.5f, .5f},
         {0, 5},
         {0, 30},
         {135, 470, 270, 30}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Element(c.what, nullptr, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(rt->ScreenBounds(), c.screen, c.what);
        // Laying out the element must not alter the position it was given.
        EXPECT_EQ(rt->anchoredPosition(), c.pos) << c.what;
    }
    // A child scaled by 2 grows about its pivot; the parent's scale carries over.
    RectTransform* parent =
        Element("parent", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    // The child's centre is at (200, 200), so doubling 20x10 gives 40x20 from (180, 190). Halving
    // the parent about its corner (100, 100) moves that centre to (150, 150) and brings the size
    // back to 20x10.
    RectTransform* child = Element("child", &parent->transform(), {.5f, .5f}, {.5f, .5f},
                                   {.5f, .5f}, {0, 0}, {20, 10});
    child->transform().SetLocalScale({2, 2, 1});
    ExpectRect(child->ScreenBounds(), {180, 190, 40, 20}, "scaled child");
    parent->transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(child->ScreenBounds(), {140, 145, 20, 10}, "child of a scaled parent");
}

TEST_F(CanvasTest, CanvasScaleTurnsCanvasUnitsIntoPixels) {
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    RectTransform* rt = Element("panel", nullptr, {0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 100});
    // The scaler was added after the layout done in `SetUp`, so the canvas is laid out again at
    // its new scale. Both ratios are 0.5 on this screen: a margin of 40 becomes 20 pixels and
    // 200x100 becomes 100x50.
    LayoutCanvases(world);
    ExpectRect(rt->ScreenBounds(), {20, 960 - 20 - 50, 100, 50}, "half scale");
}

TEST_F(CanvasTest, TransformMovesStickAndAnchoredPositionsSurviveAResize) {
    RectTransform* rt = Element("corner", nullptr, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 50});
    // A tween moves the transform: that is the element's place from then on.
    rt->transform().SetLocalPosition(rt->transform().localPosition() + glm::vec3(5, 0, 0));
    // The frame takes the moved transform over into the anchored position, 10 + 5 = 15. If layout
    // wrote the old position back instead, a tween would have no lasting effect.
    Frame();
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(15, -10));
    ExpectRect(rt->ScreenBounds(), {15, 900, 50, 50}, "moved");
    // A taller screen keeps it 10 px under the top edge.
    Screen::SetSize(540, 1200);
    Frame();
    // The anchor is the top edge, so y becomes 1200 - 10 - 50 = 1140, and the 5 units moved
    // earlier are still in x.
    ExpectRect(rt->ScreenBounds(), {15, 1140, 50, 50}, "after resize");
    Screen::SetSize(540, 960);
}

TEST_F(CanvasTest, PointerIsOverVisibleRaycastTargetsOnly) {
    Picture("shown", {100, 100, 100, 100});
    Picture("hidden", {300, 100, 100, 100})->gameObject().SetActive(false);
    Picture("not a target", {300, 300, 100, 100})->raycastTarget = false;
    Picture("disabled", {100, 300, 100, 100})->SetEnabled(false);
    // The child itself stays active and is hidden only through its parent, so the hit test has to
    // consider the whole chain above an element.
    Image* hiddenParent = Picture("hidden parent", {100, 500, 100, 100});
    Picture("child of hidden", {0, 0, 100, 100}, &hiddenParent->transform());
    hiddenParent->gameObject().SetActive(false);
    // The mask's own picture takes no hits, so a hit at (350, 550) must come from the child. The
    // child reaches x = 500 but the mask ends at 400, which makes (450, 550) a miss.
    Image* mask = Picture("mask", {300, 500, 100, 100});
    mask->raycastTarget = false;
    mask->gameObject().AddComponent<RectMask>();
    Picture("masked child", {0, 0, 200, 100}, &mask->transform());  // runs on past the mask

    struct Case {
        glm::vec2 at;
        bool over;
    } cases[] = {
        {{150, 150}, true},  {{99, 150}, false},  {{350, 150}, false}, {{350, 350}, false},
        {{150, 350}, false}, {{150, 550}, false}, {{350, 550}, true},  {{450, 550}, false},
    };
    for (const Case& c : cases) {
        MouseAt(c.at);
        EXPECT_EQ(events->IsPointerOverGameObject(), c.over) << c.at.x << "," << c.at.y;
    }
    // Touches answer by finger id; a finger that is not down is over nothing.
    InputFeed::TouchDown(3, {150, 150});
    InputFeed::TouchDown(4, {450, 550});
    Frame();
    EXPECT_TRUE(events->IsPointerOverGameObject(3));
    EXPECT_FALSE(events->IsPointerOverGameObject(4));
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

// Reads the selection in its per-frame step, as the drawing board does.
class SelectionProbe : public Component {
  public:
    void OnFrame() override {
        // Limited to the frame in which the finger goes down. Later frames would find the
        // selection settled and hide a press handled one frame late.
        if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) {
            GameObject* s = EventSystem::current()->currentSelectedGameObject();
            selectedAtPress = s ? s->tag() : "none";
        }
    }
    std::string selectedAtPress;
};

TEST_F(CanvasTest, PressSelectsInTheSameFrameAndAPressElsewhereClearsIt) {
    Image* board = Picture("Board", {0, 0, 540, 400});
    board->gameObject().SetTag("DrawingBox");
    board->gameObject().AddComponent<Selectable>();
    Image* button = Picture("Button", {100, 600, 200, 100});
    button->gameObject().AddComponent<Button>();
    // Lies over the screen area from (110, 610) to (160, 660). It has no selectable of its own, so
    // a press on it has to look upwards to the button.
    Picture("Caption", {10, 10, 50, 50}, &button->transform());  // the caption catches the pointer
    auto* probe = world.CreateObject("Probe")->AddComponent<SelectionProbe>();

    InputFeed::TouchDown(0, {200, 200});
    Frame();
    // Holds only if the event system has handled the press before components get their per-frame
    // step in the same frame.
    EXPECT_EQ(probe->selectedAtPress, "DrawingBox");
    InputFeed::TouchUp(0, {200, 200});
    Frame();
    // Letting go does not clear the selection; that takes a press somewhere else.
    EXPECT_EQ(events->currentSelectedGameObject(), &board->gameObject());

    // A press on the caption selects the button it belongs to.
    InputFeed::TouchDown(0, {130, 630});
    Frame();
    EXPECT_EQ(events->currentSelectedGameObject(), &button->gameObject());
    InputFeed::TouchUp(0, {130, 630});
    Frame();

    InputFeed::TouchDown(1, {500, 900});  // nothing there
    Frame();
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    InputFeed::TouchUp(1, {500, 900});
    Frame();

    // A button that cannot be used is not selected by a press.
    button->gameObject().GetComponent<Button>()->interactable = false;
    // Inside the button but to the right of its caption. The press before left nothing selected,
    // so a selection now could only come from the disabled button.
    InputFeed::TouchDown(0, {250, 650});
    Frame();
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(CanvasTest, ButtonClicksWhenReleasedOverItself) {
    Image* img = Picture("Button", {100, 100, 200, 100});
    auto* button = img->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add(this, [&] { ++clicks; });
    // A click needs both the press and the release on the button: moving within it from (150, 150)
    // to (160, 140) still counts.
    struct Case {
        glm::vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {{150, 150}, {160, 140}, true, 1},
        {{150, 150}, {400, 400}, true, 0},  // slid off before letting go
        {{400, 400}, {150, 150}, true, 0},  // went down elsewhere
        {{150, 150}, {150, 150}, false, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        button->interactable = c.interactable;
        InputFeed::MouseMove(c.down);
        InputFeed::MouseDown(0);
        Frame();
        // The pressed state is expected only for a press on a usable button. The comparison with
        // (150, 150) picks out the cases that go down on it.
        EXPECT_TRUE(button->isPressed() == (c.interactable && c.down == glm::vec2(150, 150)));
        // The move and the release arrive in the same frame, so the button must judge the release
        // by the new position and not by where the pointer was a frame ago.
        InputFeed::MouseMove(c.up);
        InputFeed::MouseUp(0);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.down.x << " -> " << c.up.x;
    }
}

TEST_F(CanvasTest, ToggleFlipsOnClickAndShowsItsMark) {
    Image* back = Picture("Toggle", {100, 100, 50, 50});
    Image* mark = Picture("Check", {5, 5, 40, 40}, &back->transform());
    auto* toggle = back->gameObject().AddComponent<Toggle>();
    toggle->graphic = mark;
    std::vector<bool> heard;
    toggle->onValueChanged.Add(this, [&](bool on) { heard.push_back(on); });
    for (int i = 0; i < 2; ++i) {
        InputFeed::TouchDown(0, {120, 120});
        Frame();
        InputFeed::TouchUp(0, {120, 120});
        Frame();
    }
    // The first click reports false, so a new toggle starts switched on.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    toggle->SetIsOnWithoutNotify(false);
    // The silent setter still has to update the mark; it leaves out only the event, which is why
    // the count below stays at two.
    EXPECT_FALSE(mark->enabled());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(CanvasTest, SliderValueNeverLeavesItsRange) {
    Image* back = Picture("Slider", {100, 100, 200, 20});
    // The anchors span the slider's full height but have no width. The slider shows its value by
    // moving the right anchor, so the zero size adds nothing to it.
    RectTransform* fill =
        Element("Fill", &back->transform(), {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    auto* slider = back->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    std::vector<float> heard;
    slider->onValueChanged.Add(this, [&](float v) { heard.push_back(v); });

    // Whole numbers round to the nearest, 4.6 to 5, and the range holds after rounding too: 1.2
    // would round to 1 but ends at the minimum of 2. The last range is wholly negative, so 0 comes
    // down to -1.
    struct Case {
        float min, max;
        bool whole;
        float set, want;
    } cases[] = {
        {0, 1, false, 0.25f, 0.25f},  {0, 1, false, 7.0f, 1.0f},   {0, 1, false, -3.0f, 0.0f},
        {2, 10, true, 4.6f, 5.0f},    {2, 10, true, 10.4f, 10.0f}, {2, 10, true, 1.2f, 2.0f},
        {-5, -1, false, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        // One slider serves all the cases, so going from 0..1 to 2..10 has the minimum above the
        // maximum for a moment. The value is checked after both ends and the value itself are set.
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.want) << c.set << " in " << c.min << ".." << c.max;
    }

    // Shrinking the range pulls the value in, and says so.
    slider->SetWholeNumbers(false);
    slider->SetMinValue(0);
    slider->SetMaxValue(100);
    slider->SetValue(80);
    // Drops the events of the setup above, so that the list holds just the one caused by shrinking
    // the range.
    heard.clear();
    slider->SetMaxValue(50);
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);
    EXPECT_EQ(heard, std::vector<float>{50.0f});

    // Pressing sets the value under the pointer; dragging past either end stops at the end.
    InputFeed::MouseMove({150, 110});
    InputFeed::MouseDown(0);
    Frame();
    // x = 150 is 50 pixels into a slider 200 wide, a quarter of the way, and a quarter of 0..50 is
    // 12.5.
    EXPECT_NEAR(slider->value(), 12.5f, 1e-3f);
    // The second point is also far above the slider: a drag that began on it goes on following the
    // pointer's x. It ends past the left side, hence the 0 checked after the loop.
    for (glm::vec2 p : {glm::vec2(900, 110), glm::vec2(-500, 300)}) {
        InputFeed::MouseMove(p);
        Frame();
        EXPECT_GE(slider->value(), 0.0f);
        EXPECT_LE(slider->value(), 50.0f);
    }
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    InputFeed::MouseUp(0);
    Frame();
    slider->SetValue(25);
    Frame();
    // 25 of 50 puts the right anchor at half, so the fill covers 100 of the 200 pixels.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
    ExpectRect(fill->ScreenBounds(), {100, 100, 100, 20}, "fill up to the value");
}

TEST_F(CanvasTest, GridPlacesCellsAtTheirPitch) {
    // With the pivot at the upper left, (20, 800) is the corner from which the grid counts to the
    // right and downwards.
    RectTransform* strip = Element("Strip", nullptr, {0, 0}, {0, 0}, {0, 1}, {20, 800}, {200, 300});
    auto* grid = strip->gameObject().AddComponent<GridLayoutGroup>();
    grid->cellSize = {60, 40};
    grid->spacing = {8, 6};
    grid->padding.left = 5;
    grid->padding.top = 7;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Element("Cell" + std::to_string(i), &strip->transform(), {.5f, .5f},
                                {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10}));
    cells[1]->gameObject().SetActive(false);  // a hidden cell leaves no gap

    // The fixed row keeps four cells side by side although they are wider than the strip. In the
    // flexible case 195 units are left after the padding; three cells would need 3 * 60 + 2 * 8 =
    // 196, so just two fit.
    struct Case {
        GridLayoutGroup::Constraint constraint;
        int count;
        std::vector<glm::ivec2> slots;  // column and row of the shown cells in order
    } cases[] = {
        {GridLayoutGroup::Constraint::FixedRowCount, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {GridLayoutGroup::Constraint::FixedColumnCount, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
        // 200 wide less the padding holds two 60-wide cells at a pitch of 68.
        {GridLayoutGroup::Constraint::Flexible, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    const std::vector<RectTransform*> shown = {cells[0], cells[2], cells[3], cells[4]};
    for (const Case& c : cases) {
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        Frame();
        for (size_t i = 0; i < shown.size(); ++i) {
            const Rect r = shown[i]->ScreenBounds();
            // A pitch is cell plus spacing, 60 + 8 across and 40 + 6 down. Slot (1, 1) has its
            // left at 25 + 68 = 93 and its top at 793 - 46 = 747. The cells were created 10x10, so
            // the grid must set their size as well.
            const float left = 20 + 5 + c.slots[i].x * 68.0f;
            const float top = 800 - 7 - c.slots[i].y * 46.0f;
            ExpectRect(r, {left, top - 40, 60, 40}, "cell " + std::to_string(i));
        }
    }
}

TEST_F(CanvasTest, MaskClipsWhatItsChildrenDraw) {
    Image* outer = Picture("Outer", {100, 100, 200, 100});
    outer->gameObject().AddComponent<RectMask>();
    // On the screen this is x 250 to 550 and y 50 to 150. Cut with Outer, x 100 to 300 and y 100
    // to 200, it leaves the 50x50 area at (250, 100) expected for Inner and Leaf.
    Image* inner = Picture("Inner", {150, -50, 300, 100}, &outer->transform());
    inner->gameObject().AddComponent<RectMask>();
    Picture("Leaf", {0, 0, 400, 400}, &inner->transform());
    Image* gone = Picture("Gone", {500, 500, 10, 10}, &outer->transform());  // wholly outside
    (void)gone;
    Frame();
    std::vector<Vertex2D> v;
    // Runs parallel to the vertices. A picture is six vertices, so entries 0, 6 and 12 belong to
    // Outer, Inner and Leaf.
    std::vector<std::optional<glm::ivec4>> clips;
    UiPainter painter(false, &v, &clips);
    DrawCanvases(world, painter);
    // A mask clips its own object's picture too: Outer within itself, Inner and Leaf within both
    // masks, and Gone, wholly outside, not at all.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(clips[0], glm::ivec4(100, 100, 200, 100));
    EXPECT_EQ(clips[6], glm::ivec4(250, 100, 50, 50));
    EXPECT_EQ(clips[12], glm::ivec4(250, 100, 50, 50));
    // A mask on Outer alone still holds Leaf in.
    inner->gameObject().GetComponent<RectMask>()->SetEnabled(false);
    // Both lists are emptied before drawing again, so that index 12 is Leaf's first vertex in the
    // new drawing. Inner's picture is still drawn and keeps its six places.
    v.clear();
    clips.clear();
    DrawCanvases(world, painter);
    EXPECT_EQ(clips[12], glm::ivec4(100, 100, 200, 100));
}

TEST_F(CanvasTest, PolylineFollowsItsPointsFromTheLowerLeftCorner) {
    // The pivot is in the middle, so the lower left corner is at (150, 150). Points are counted
    // from that corner: (50, 40) lands on (200, 190).
    RectTransform* rt =
        Element("Line", nullptr, {0, 0}, {0, 0}, {.5f, .5f}, {200, 200}, {100, 100});
    auto* line = rt->gameObject().AddComponent<UILineRenderer>();
    line->lineThickness = 4;
    std::vector<Vertex2D> v;
    UiPainter none(false, &v);
    line->SetPoints({{10, 10}});
    line->Paint(none);
    EXPECT_TRUE(v.empty()) << "one point is no line";
    // The repeated point makes a segment of length zero, which has no direction. Should it yield
    // vertices that are not numbers, every range test below is false, the distances stay at 1e9
    // and the check fails.
    line->SetPoints({{0, 0}, {50, 0}, {50, 0}, {50, 40}});
    line->Paint(none);
    ASSERT_FALSE(v.empty());
    // Every vertex lies within half the thickness of the path (150,150)-(200,150)-(200,190).
    for (const Vertex2D& p : v) {
        const glm::vec2 q = p.position;
        // The distance counts only beside the segment's own span. A vertex past an end, or a
        // corner join sticking out to (202, 148), gets 1e9 for both segments and fails.
        const float d1 = (q.x >= 150 && q.x <= 200) ? std::abs(q.y - 150) : 1e9f;
        const float d2 = (q.y >= 150 && q.y <= 190) ? std::abs(q.x - 200) : 1e9f;
        EXPECT_LE(std::min(d1, d2), 2.0f + 1e-3f) << q.x << "," << q.y;
    }
}

class TextTest : public CanvasTest {
  protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // Skipping in the set-up keeps the test body from running, so the tests may use the
        // default font without checking for it.
        if (!Font::Default()) GTEST_SKIP() << "no font at " << Font::DefaultPath();
    }
    // The screen bounds of the glyphs a text paints.
    Rect Painted(Text* t) {
        // Paints the text directly into a vertex list, without the canvas walk. The result bounds
        // the glyph quads, and a text that paints nothing gives an empty rectangle.
        std::vector<Vertex2D> v;
        UiPainter painter(false, &v);
        t->Paint(painter);
        if (v.empty()) return {};
        glm::vec2 lo = v[0].position, hi = v[0].position;
        for (const Vertex2D& p : v) {
            lo = glm::min(lo, p.position);
            hi = glm::max(hi, p.position);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    Text* Label(const std::string& s, TextAnchor a, Rect r = {100, 100, 300, 200}) {
        RectTransform* rt =
            Element("Text", nullptr, {0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
        auto* t = rt->gameObject().AddComponent<Text>();
        t->text = s;
        t->fontSize = 20;
        t->alignment = a;
        return t;
    }
};

TEST_F(TextTest, AlignmentPlacesTheTextInItsRectangle) {
    // The default rectangle runs from (100, 100) to (400, 300) with y upwards, so upper left text
    // ends just under 300, middle right text ends at x = 400, and lower centre text is centred on
    // x = 250.
    const Rect ul = Painted(Label("Coins", TextAnchor::UpperLeft));
    EXPECT_NEAR(ul.x, 100, 3);
    EXPECT_LE(ul.y + ul.height, 300.5f);
    EXPECT_GT(ul.y + ul.height, 280);
    const Rect mr = Painted(Label("Coins", TextAnchor::MiddleRight));
    EXPECT_NEAR(mr.x + mr.width, 400, 3);
    EXPECT_NEAR(mr.y + mr.height * 0.5f, 200, 6);
    const Rect lc = Painted(Label("Coins", TextAnchor::LowerCenter));
    EXPECT_NEAR(lc.x + lc.width * 0.5f, 250, 3);
    EXPECT_LT(lc.y, 110);
    // Alignment may move the text but must not change its width.
    EXPECT_NEAR(ul.width, mr.width, 0.5f);
}

TEST_F(TextTest, LineBreaksAndWrappingStackLines) {
    Text* single = Label("LVL", TextAnchor::UpperLeft);
    const Rect one = Painted(single);
    const Rect two = Painted(Label("LVL\nLVL", TextAnchor::UpperLeft));
    EXPECT_NEAR(two.height - one.height, single->usedFont()->LineHeight(20), 1.0f)
        << "one line height more";
    // Words that do not fit the width go to the next line; none runs past the right edge.
    Text* wrapped =
        Label("one two three four five six", TextAnchor::UpperLeft, {100, 100, 90, 300});
    const Rect w = Painted(wrapped);
    // The box is 90 wide from x = 100, so its right edge is at 190. The half pixel allows for
    // rounding of the glyph quads.
    EXPECT_LE(w.x + w.width, 190.5f);
    EXPECT_GT(w.height, 2 * wrapped->usedFont()->LineHeight(20)) << "three lines at least";
    wrapped->wrap = false;
    EXPECT_GT(Painted(wrapped).width, 150);
}

// A label in capitals draws what the same words typed in capitals draw, while its text keeps the
// case it was given; letters outside a to z (and UTF-8 sequences) are left as they are.
TEST_F(TextTest, UpperCaseDrawsCapitalsAndKeepsTheText) {
    Text* shown = Label("Sign In \xc3\xa9", TextAnchor::UpperLeft);
    shown->upperCase = true;
    const Rect caps = Painted(Label("SIGN IN \xc3\xa9", TextAnchor::UpperLeft));
    const Rect r = Painted(shown);
    EXPECT_NEAR(r.width, caps.width, 0.01f);
    EXPECT_NEAR(r.height, caps.height, 0.01f);
    EXPECT_EQ(shown->text, "Sign In \xc3\xa9");
    EXPECT_EQ(shown->shownText(), "SIGN IN \xc3\xa9");
    shown->upperCase = false;
    // Guards the comparison above: if both spellings had the same width in this font, equal widths
    // would prove nothing.
    EXPECT_GT(std::abs(Painted(shown).width - caps.width), 1.0f);
}

// A label scaled with its panel keeps its place and proportion at every scale, also where the
// size on the screen is below or above the sizes the font bakes (a panel growing in from 0).
TEST_F(TextTest, ScaledTextShrinksAndGrowsWithItsScale) {
    Text* t = Label("Sky Legs", TextAnchor::MiddleCenter);
    const Rect whole = Painted(t);
    // The width is a divisor in the loop, and a text of almost no width would make the ratios
    // meaningless.
    ASSERT_GT(whole.width, 40.0f);
    for (const float scale : {0.02f, 0.1f, 0.5f, 2.0f, 20.0f}) {
        SCOPED_TRACE(scale);
        t->transform().SetLocalScale(glm::vec3(scale));
        const Rect r = Painted(t);
        // The rectangle scales about its pivot, its lower left corner (100, 100).
        EXPECT_NEAR(r.width / whole.width, scale, scale * 0.2f);
        // The label's centre is 150 units from the pivot at x = 100, so it belongs at 100 + 150 *
        // scale, for example 175 at scale 0.5. The tolerance grows with the scale, as glyph
        // rounding is magnified too.
        EXPECT_NEAR(r.x + r.width * 0.5f, 100.0f + 150.0f * scale, 1.0f + 2.0f * scale);
    }
}

TEST_F(TextTest, MissingFontDrawsNothingAndSaysSo) {
    LogCapture log;
    Font::SetDefaultPath("/no/such/font.ttf");
    Text* t = Label("Coins", TextAnchor::UpperLeft);
    const Rect r = Painted(t);
    // The default path is shared by all texts, so it is put back as soon as the label has been
    // painted, ahead of the checks.
    Font::SetDefaultPath("");
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_NE(Font::Default(), nullptr);
    std::string why;
    EXPECT_EQ(Font::Load("/no/such/font.ttf", &why), nullptr);
    EXPECT_NE(why.find("does not exist"), std::string::npos);
    // This source file exists but is no font, which reaches the second reason for failure. `why`
    // is replaced by the new message.
    EXPECT_EQ(Font::Load(__FILE__, &why), nullptr);
    EXPECT_NE(why.find("not a TrueType font"), std::string::npos);
}

TEST_F(TextTest, AtlasHoldsEveryGlyphApartInLittleMoreThanItsArea) {
    Font& font = *Font::Default();
    for (int px : {6, 24, 64, 200}) {
        const Font::Atlas& atlas = font.AtlasFor(px);
        const Texture2D& tex = *atlas.texture;
        const int w = tex.width(), h = tex.height();
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        long long inked = 0;
        for (const Font::Glyph& g : atlas.glyphs) {
            // Texture coordinates are fractions of the texture size. They are rounded to the
            // nearest texel because the product may fall just under a whole number, which a plain
            // cast would turn into the texel before.
            const Box b{
                static_cast<int>(std::lround(g.u0 * w)), static_cast<int>(std::lround(g.v0 * h)),
                static_cast<int>(std::lround(g.u1 * w)), static_cast<int>(std::lround(g.v1 * h))};
            ASSERT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h) << px;
            // Counted with the one-texel gap the packer keeps around each glyph.
            inked += static_cast<long long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
            boxes.push_back(b);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                // The right and lower ends are exclusive, so boxes that share an edge count as
                // apart. One of the four separations is enough.
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap at " << px;
            }
        // Bounds the waste of packing: the texture may be at most three times the area of the
        // glyphs with their gaps.
        EXPECT_LE(static_cast<long long>(w) * h, 3 * inked) << px << ": " << w << "x" << h;
        // Headless nothing is uploaded: the texture keeps the coverage a tool bakes afresh.
        EXPECT_EQ(font.CoverageFor(px), tex.pixels()) << px;
        const Font::Glyph& a = Font::GlyphOf(atlas, 'A');
        int covered = 0;
        for (int y = static_cast<int>(a.v0 * h); y < static_cast<int>(a.v1 * h); ++y)
            for (int x = static_cast<int>(a.u0 * w); x < static_cast<int>(a.u1 * w); ++x)
                covered += tex.pixels()[static_cast<size_t>(y) * w + x] > 128;
        // Asks for more than a twentieth of the em square to be more than half covered: over 2000
        // texels at size 200. At size 6 the integer division gives 1, so two are enough.
        EXPECT_GT(covered, px * px / 20) << "the A is drawn at " << px;
    }
}

// Most texts are plain ASCII: their atlas bakes those 95 glyphs alone, about half the texture
// of one with Latin-1, and a text with an accented letter gets the whole set. A glyph baked in
// both is the same picture.
TEST_F(TextTest, PlainTextsBakeAsciiAloneAndAccentedOnesLatin1) {
    Font& font = *Font::Default();
    constexpr int px = 37;  // a size no other text here asks for
    // Cuts one glyph out of an atlas as rows of coverage bytes. The same letter lies at different
    // places in the two atlases, so the pictures are compared and not the coordinates.
    auto glyphPixels = [](const Font::Atlas& atlas, std::uint32_t cp) {
        const Texture2D& tex = *atlas.texture;
        const Font::Glyph& g = Font::GlyphOf(atlas, cp);
        const int x0 = static_cast<int>(std::lround(g.u0 * tex.width()));
        const int x1 = static_cast<int>(std::lround(g.u1 * tex.width()));
        const int y0 = static_cast<int>(std::lround(g.v0 * tex.height()));
        const int y1 = static_cast<int>(std::lround(g.v1 * tex.height()));
        std::vector<std::uint8_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                out.push_back(tex.pixels()[static_cast<size_t>(y) * tex.width() + x]);
        return out;
    };

    Text* plain = Label("Gear 7: go!", TextAnchor::MiddleLeft);
    plain->fontSize = px;
    ASSERT_GT(Painted(plain).width, 0.0f);
    // Looked up after the plain text was painted, so it shows what such a text leaves baked at
    // this size. The 95 glyphs are the printable ASCII codes 0x20 to 0x7E.
    const Font::Atlas& ascii = font.AtlasFor(px, false);
    ASSERT_FALSE(ascii.latin1) << "a plain text baked Latin-1 too";
    EXPECT_EQ(ascii.glyphs.size(), 95u);
    const long long asciiArea =
        static_cast<long long>(ascii.texture->width()) * ascii.texture->height();
    // Area and pixels are copied before the accented text is painted. Nothing below reads `ascii`
    // again, so the test does not depend on that atlas outliving the larger bake.
    const std::vector<std::uint8_t> g = glyphPixels(ascii, 'g');

    Text* accented = Label("Caf\xC3\xA9 \xC3\x85", TextAnchor::MiddleLeft);
    accented->fontSize = px;
    std::vector<Vertex2D> quads;
    UiPainter painter(false, &quads);
    accented->Paint(painter);
    const Font::Atlas& full = font.AtlasFor(px, true);
    ASSERT_TRUE(full.latin1);
    // Below seven tenths, written in whole numbers. An ASCII atlas of 512x256 against a full one
    // of 512x512 would be 1310720 < 1835008.
    EXPECT_LT(asciiArea * 10, 7LL * full.texture->width() * full.texture->height())
        << "ASCII alone is not much smaller";
    EXPECT_EQ(glyphPixels(full, 'g'), g) << "the same glyph drawn differently";
    // The accented letters are their own glyphs, not the '?' a missing one gets.
    const Font::Glyph& question = Font::GlyphOf(full, '?');
    for (std::uint32_t cp : {0xE9u, 0xC5u})
        EXPECT_NE(Font::GlyphOf(full, cp).u0, question.u0) << cp;
    bool usesAccent = false;
    // A vertex whose texture coordinates fall in the box of the accented e shows that the painted
    // text used this glyph. The small margin takes up float rounding at the edges.
    for (const Vertex2D& v : quads)
        usesAccent = usesAccent || (v.uv.x >= Font::GlyphOf(full, 0xE9).u0 - 1e-6f &&
                                    v.uv.x <= Font::GlyphOf(full, 0xE9).u1 + 1e-6f &&
                                    v.uv.y >= Font::GlyphOf(full, 0xE9).v0 - 1e-6f &&
                                    v.uv.y <= Font::GlyphOf(full, 0xE9).v1 + 1e-6f);
    EXPECT_TRUE(usesAccent) << "the text did not draw its \xC3\xA9 from the Latin-1 atlas";

    const struct {
        const char* text;
        bool latin1;
    } cases[] = {{"Next", false},
                 {"", false},
                 {"Caf\xC3\xA9", true},
                 {"\xC2\xA0", true},          // the no-break space starts the range
                 {"\xE2\x82\xAC 5", false}};  // the euro sign is in neither set
    for (const auto& c : cases)
        EXPECT_EQ(Font::NeedsLatin1(DecodeUtf8(c.text)), c.latin1) << c.text;
}

TEST_F(TextTest, BigAtlasesOnTheWayToASizeAreLetGoOfButTheTwoNewestStay) {
    // A title growing in from nothing asks for every size on its way.
    Font& font = *Font::Default();
    // Weak references, because strong ones would keep every atlas alive and nothing could ever be
    // seen to go.
    std::vector<std::weak_ptr<Texture2D>> kept;
    // Thirteen sizes, from 160 to 256 in steps of 8. The texture is taken at once, since the atlas
    // behind the reference may be dropped by a later request.
    for (int px = 160; px <= 256; px += 8)
        kept.push_back(font.AtlasFor(px).texture);
    EXPECT_TRUE(kept.front().expired()) << "the first big atlas stays";
    EXPECT_FALSE(kept[kept.size() - 1].expired());
    EXPECT_FALSE(kept[kept.size() - 2].expired());
    size_t older = 0;
    // Written as `i + 2 < size` to leave out the two newest without subtracting from an unsigned
    // size. Atlases already released cannot be locked and add nothing.
    for (size_t i = 0; i + 2 < kept.size(); ++i)
        if (auto t = kept[i].lock()) older += static_cast<size_t>(t->width()) * t->height();
    // One byte for each texel, so the limit of 3 << 20 bytes is the same as three textures of
    // 1024x1024.
    EXPECT_LE(older, 3u << 20) << "bytes of the older atlases kept";
}

TEST(Utf8Test, DecodesAndReplacesBrokenBytes) {
    // One, two and three byte sequences in a row: C3 A9 gives 0xE9 and E2 82 AC gives 0x20AC.
    EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC"), (std::vector<std::uint32_t>{'A', 0xE9, 0x20AC}));
    // A lead byte with nothing after it becomes one replacement character; decoding must not read
    // past the end of the string.
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<std::uint32_t>{0xFFFD}));
    // The literal is split because b is a hex digit and would otherwise be taken into the escape.
    // The good letter after the broken byte must survive.
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "b"),
              (std::vector<std::uint32_t>{0xFFFD, 'b'}));
}

}  // namespace
