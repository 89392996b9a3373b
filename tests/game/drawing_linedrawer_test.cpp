// The world-space line drawer development tool, driven by the mouse over a canvas.
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILineRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/drawing/LineDrawer.h"

using namespace engine;

namespace {

// A camera at z = -10 looking down +z with a 60-degree view on a 540 x 960 screen: one world unit
// at z = 0 is about 83 pixels. The canvas has a picture over the upper half of the screen only.
class LineDrawerTest : public ::testing::Test {
  protected:
    // The fixture keeps its objects alive across frames, and input only takes effect when a frame
    // runs. Systems are added before the scene is built, and the closing frame runs with no button
    // held, so each test starts from an idle drawer.
    void SetUp() override {
        Screen::SetSize(540, 960);
        InputFeed::Reset();
        world.AddSystem(&input);
        world.AddSystem(&ui);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        world.CreateObject("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* board = world.CreateObject("Board", &canvas->transform());
        // The vertical anchors 0.5 to 1 make the picture cover y from 480 to 960. A pointer at y =
        // 700 is therefore over the interface, while y = 300 or 200 is not.
        board->AddComponent<RectTransform>()->Set({0, 0.5f}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        board->AddComponent<Image>();
        polyline =
            world.CreateObject("Polyline", &canvas->transform())->AddComponent<UILineRenderer>();
        polyline->gameObject().AddComponent<RectTransform>();

        drawer = world.CreateObject("LineDrawer")->AddComponent<LineDrawer>();
        drawer->lineTemplate = {"Line",
                                [](GameObject& root) { root.AddComponent<LineRenderer>(); }};
        drawer->canvasPolyline = polyline;
        Frame();
    }
    // The feed is static and outlives the fixture. The first test ends with button 0 still held,
    // which would otherwise carry over into the next one.
    void TearDown() override { InputFeed::Reset(); }
    void Frame() { runner.Step(1.0 / 60.0); }
    // One call is one frame: the pointer moves first, so a press or release happens at the new
    // place. With the default button of -1 no button changes, so one pressed earlier stays held
    // and the call acts as a drag.
    void Mouse(glm::vec2 p, int button = -1, bool down = true) {
        InputFeed::MouseMove(p);
        if (button >= 0) {
            if (down)
                InputFeed::MouseDown(button);
            else
                InputFeed::MouseUp(button);
        }
        Frame();
    }
    // The depth of 10 is the distance from the camera at z = -10 to the plane z = 0, where the
    // lines lie.
    glm::vec2 World2(glm::vec2 screen) {
        return glm::vec2(camera->ScreenToWorldPoint({screen, 10}));
    }

    World world;
    FrameRunner runner{world};
    InputSystem input;
    UiSystem ui;
    Camera* camera = nullptr;
    UILineRenderer* polyline = nullptr;
    LineDrawer* drawer = nullptr;
};

TEST_F(LineDrawerTest, NewLineStartsWithTwoEqualPointsAndGrowsByMoreThanOneUnit) {
    Mouse({270, 700}, 0, true);
    ASSERT_TRUE(drawer->currentLine);
    LineRenderer* lr = drawer->lineRenderer.Get();
    ASSERT_NE(lr, nullptr);
    const glm::vec2 start = World2({270, 700});
    ASSERT_EQ(drawer->fingerPositions.size(), 2u);
    EXPECT_EQ(drawer->fingerPositions[0], drawer->fingerPositions[1]);
    EXPECT_NEAR(glm::distance(drawer->fingerPositions[0], start), 0.0f, 1e-4f);
    EXPECT_EQ(lr->positionCount(), 2);
    EXPECT_EQ(lr->GetPosition(0), lr->GetPosition(1)) << "the first segment has no length";
    EXPECT_EQ(polyline->points, std::vector<glm::vec2>{glm::vec2(270, 700)});

    Mouse({300, 700});  // about 0.36 units: too close
    EXPECT_EQ(drawer->fingerPositions.size(), 2u);
    // The distance counts from the last kept point, x = 270, as the rejected one left no trace:
    // 130 pixels / 83 is about 1.56.
    Mouse({400, 700});  // about 1.56 units on
    ASSERT_EQ(drawer->fingerPositions.size(), 3u);
    EXPECT_NEAR(glm::distance(drawer->fingerPositions[2], World2({400, 700})), 0.0f, 1e-4f);
    ASSERT_EQ(lr->positionCount(), 3);
    EXPECT_EQ(lr->GetPosition(2), glm::vec3(drawer->fingerPositions[2], 0.0f));
    // One fewer than the world points, because only the world line doubles its start.
    EXPECT_EQ(polyline->points.size(), 2u);
    ASSERT_EQ(drawer->castedL.size(), 2u);
    EXPECT_NEAR(drawer->castedL[1].z, 0.0f, 1e-4f) << "on the tool's plane";
}

TEST_F(LineDrawerTest, ReleasingOrLeavingTheInterfaceEndsTheLine) {
    LogCapture log;
    Mouse({100, 700}, 0, true);
    // Releasing at the place of the press keeps the count at the two starting points.
    Mouse({100, 700}, 0, false);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "drawing ended"));
    Mouse({400, 700});  // no button: nothing is added
    EXPECT_EQ(drawer->fingerPositions.size(), 2u);

    // Without this the first line's message would satisfy the next check.
    log.Clear();
    Mouse({100, 800}, 0, true);
    GameObject* second = drawer->currentLine.Get();
    Mouse({300, 300});  // held, but over no interface element
    EXPECT_TRUE(log.Contains(LogLevel::Info, "drawing ended"));
    // The button is still down and the jump is well over one unit, so an unchanged count shows
    // that coming back does not resume an ended line.
    Mouse({400, 800});
    EXPECT_EQ(drawer->fingerPositions.size(), 2u);
    EXPECT_EQ(drawer->currentLine.Get(), second);
    // The canvas record is never emptied: it holds both lines' starts.
    EXPECT_EQ(polyline->points, (std::vector<glm::vec2>{{100, 700}, {100, 800}}));

    // A press outside the interface starts nothing.
    Mouse({400, 800}, 0, false);
    // The button was released just before, so this is a fresh press, at a y below the picture.
    Mouse({200, 200}, 0, true);
    EXPECT_EQ(drawer->currentLine.Get(), second);
}

}  // namespace
