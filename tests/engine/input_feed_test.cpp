// The input feed's frame edges, and input scripts: parsing and playing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/input/SdlInput.h"

#include <SDL.h>

using namespace engine;

namespace {

// Feeds raw input in by three routes (direct InputFeed calls, JSON scripts played by ScriptPlayer,
// and SDL events through SdlInput) and checks what game code reads back from Input. Whatever the
// route, events gather in InputFeed until a frame runs, and InputSystem then turns them into the
// phases and button edges of that frame. So the tests follow one order: feed or Poll, then
// Frame(), then read Input. Script time is the number handed to Poll and is separate from the
// frame clock.
class InputFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The feed is reached through static calls, so its state outlives a fixture; a finger or
        // key left down by one test would otherwise show up in the next.
        InputFeed::Reset();
        world.AddSystem(&input);
    }
    void TearDown() override { InputFeed::Reset(); }
    void Frame() { runner.Step(1.0 / 60.0); }
    // Must stay above runner: members are built in declaration order, and runner is constructed
    // from world.
    World world;
    FrameRunner runner{world};
    InputSystem input;
};

TEST_F(InputFeedTest, TouchGoesThroughItsPhasesOneFrameAtATime) {
    InputFeed::TouchDown(0, {10, 20});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(10, 20));
    // No call was made since the last frame, so a held finger turns from Began to Stationary by
    // itself.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputFeed::TouchMove(0, {15, 20});
    // Two moves before one frame merge into one: the delta runs from the last frame's position,
    // (18,24) - (10,20) = (8,4), not from the move before it, which would give (3,4).
    InputFeed::TouchMove(0, {18, 24});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(8, 4));
    InputFeed::TouchUp(0, {18, 24});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed for the frame that reports Ended and drops out of the count
    // in the next one.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFeedTest, AnEdgeIsNeverUndoneInTheFrameItHappened) {
    // A tap, a click and a key press that all begin and end between two frames.
    InputFeed::TouchDown(0, {1, 1});
    // The release is held back: this frame reports the press, the next one the release. Applied
    // together, they would cancel out and a quick tap would be lost to code that looks once per
    // frame.
    InputFeed::TouchUp(0, {1, 1});
    InputFeed::MouseDown(0);
    InputFeed::MouseUp(0);
    InputFeed::KeyDown(Key::Escape);
    InputFeed::KeyUp(Key::Escape);
    InputFeed::TouchDown(1, {5, 5});  // another finger is not held up by the first
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    // Nothing new was fed, so the releases seen here are the ones held back from the frame before.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    Frame();
    // The finger left is finger 1, which was never lifted; pending() at 0 shows that no held-back
    // event remains queued.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(InputFeed::pending(), 0u);
}

TEST_F(InputFeedTest, CancelledTouchEndsAsCancelled) {
    InputFeed::TouchDown(2, {1, 1});
    Frame();
    InputFeed::TouchCancel(2);
    Frame();
    // GetTouch takes a place in the list of current touches, not a finger id: finger 2 is alone,
    // so it sits at index 0.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

// Runs a table of broken scripts through the parser. Events are numbered from 1 in the message,
// and a negative time is refused with the same words as a missing one.
TEST(InputScriptTest, BadScriptsSayWhichEventIsWrong) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {"[{\"t\": 1,", "not valid JSON"},
        {"{\"t\": 1}", "must be a JSON list"},
        {"[{\"type\": \"click\", \"target\": \"A\"}]", "script event 1: needs a time"},
        {"[{\"t\": 0, \"type\": \"key\", \"key\": \"P\"}, {\"t\": -1, \"type\": \"key\"}]",
         "script event 2: needs a time"},
        {"[{\"t\": 0, \"type\": \"swipe\"}]", "script event 1: has the unknown type \"swipe\""},
        {"[{\"t\": 0, \"type\": \"touch_down\", \"x\": 3}]", "needs both \"x\" and \"y\""},
        {"[{\"t\": 0, \"type\": \"touch_move\"}]", "touch_move needs \"x\" and \"y\""},
        {"[{\"t\": 0, \"type\": \"click\"}]", "click needs a \"target\""},
        {"[{\"t\": 0, \"type\": \"key\", \"key\": \"F1\"}]", "unknown key \"F1\""},
        {"[{\"t\": 0, \"type\": \"touch_up\", \"x\": 1, \"y\": 1, \"finger\": 12}]",
         "\"finger\" must be a whole number from 0 to 9"},
        {"[{\"t\": 0, \"type\": \"touch_down\", \"on\": \"Board\"}]",
         "\"on\" needs \"x\" and \"y\" as fractions"},
        {"[{\"t\": 0, \"type\": \"touch_down\", \"on\": \"Board\", \"x\": 1.5, \"y\": 0}]",
         "fractions from 0 to 1"},
        {"[{\"t\": 0, \"type\": \"touch_down\", \"on\": 3, \"x\": 0, \"y\": 0}]",
         "\"on\" must be the name of a UI element"},
        {"[{\"t\": 0, \"type\": \"wait\"}]", "wait needs a \"target\""},
        {"[{\"t\": 0, \"type\": \"wait\", \"target\": \"A\", \"timeout\": 0}]",
         "\"timeout\" must be seconds above 0"},
        {"[{\"t\": 0, \"type\": \"wait\", \"target\": \"A\", \"timeout\": \"5\"}]",
         "\"timeout\" must be seconds above 0"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseInputScript(c.json, &why).has_value()) << c.json;
        // Looks for a part of the message, so a row needs to hold just the telling words; the
        // script and the full message are printed to show which row failed.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.json << " -> " << why;
    }
}

TEST_F(InputFeedTest, ScriptPlaysEventsAtTheirTimesInTimeOrder) {
    std::string why;
    // Listed out of time order on purpose: the touch_up at 0.20 stands before its touch_down at
    // 0.10. It also names no finger, yet must end the touch of finger 0, so 0 is the default.
    auto events = ParseInputScript(R"([
        {"t": 0.20, "type": "touch_up", "x": 40, "y": 50},
        {"t": 0.10, "type": "touch_down", "x": 30, "y": 50, "finger": 0},
        {"t": 0.15, "type": "touch_move", "x": 35, "y": 50},
        {"t": 0.30, "type": "click", "target": "Play"},
        {"t": 0.40, "type": "click", "target": "Missing"}
    ])",
                                   &why);
    // Has to stop the test here, since the next statement dereferences the optional.
    ASSERT_TRUE(events) << why;
    // The callback turns a target name into the screen point to click; nullopt means that no such
    // element is up.
    ScriptPlayer player(std::move(*events),
                        [](const std::string& name) -> std::optional<glm::vec2> {
                            if (name == "Play") return glm::vec2(100, 200);
                            return std::nullopt;
                        });
    player.Poll(0.05);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    player.Poll(0.12);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // Both the move at 0.15 and the release at 0.20 are due in this one Poll. The frame reports
    // Ended at the release's position, (40,50), and not Moved.
    player.Poll(0.2);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(40, 50));
    // One click event feeds both press and release, so the release appears a frame later without
    // another Poll.
    player.Poll(0.3);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(100, 200, 0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(player.failed());
    // The failure is raised inside Poll, when the click falls due and its name is not found; no
    // frame is needed to see it.
    player.Poll(1.0);
    EXPECT_TRUE(player.failed());
    EXPECT_NE(player.error().find("script event 5 (click at 0.40 s): there is no active UI element "
                                  "named 'Missing'"),
              std::string::npos)
        << player.error();
}

TEST_F(InputFeedTest, ScriptPositionsOnAnElementAreFractionsOfItsRectangle) {
    std::string why;
    auto events = ParseInputScript(R"([
        {"t": 0.1, "type": "touch_down", "on": "Board", "x": 0.5, "y": 0.25},
        {"t": 0.2, "type": "mouse_down", "on": "Board", "x": 1, "y": 1},
        {"t": 0.3, "type": "touch_up", "on": "Gone", "x": 0, "y": 0}
    ])",
                                   &why);
    ASSERT_TRUE(events) << why;
    // No click by target is played here, so the first callback stays empty. The second one gives
    // an element's rectangle as x, y, width, height.
    ScriptPlayer player(std::move(*events), {},
                        [](const std::string& name) -> std::optional<glm::vec4> {
                            if (name == "Board") return glm::vec4(20, 30, 500, 400);
                            return std::nullopt;
                        });
    player.Poll(0.1);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // Left edge plus fraction of the width, and the same for y: 20 + 0.5 * 500 = 270 and 30 + 0.25
    // * 400 = 130.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(270, 130));
    player.Poll(0.2);
    Frame();
    // A fraction of 1 is allowed and lands on the far edge: 20 + 500 = 520, 30 + 400 = 430.
    EXPECT_EQ(Input::mousePosition(), glm::vec3(520, 430, 0));
    player.Poll(0.3);
    EXPECT_TRUE(player.failed());
    EXPECT_NE(player.error().find("script event 3 (touch_up at 0.30 s): there is no active UI "
                                  "element named 'Gone'"),
              std::string::npos)
        << player.error();
}

TEST_F(InputFeedTest, WaitHoldsTheScriptUntilItsElementIsUpAndLaterEventsKeepTheirPace) {
    std::string why;
    auto events = ParseInputScript(R"([
        {"t": 1.0, "type": "wait", "target": "Play", "timeout": 5},
        {"t": 1.0, "type": "click", "target": "Play"},
        {"t": 1.5, "type": "touch_down", "x": 30, "y": 50},
        {"t": 2.0, "type": "wait", "target": "Next", "timeout": 3},
        {"t": 2.0, "type": "click", "target": "Next"}
    ])",
                                   &why);
    ASSERT_TRUE(events) << why;
    bool playShown = false;
    // Captures playShown by reference, so setting it later makes the element appear to a player
    // that is already running.
    ScriptPlayer player(std::move(*events),
                        [&](const std::string& name) -> std::optional<glm::vec2> {
                            if (name == "Play" && playShown) return glm::vec2(100, 200);
                            return std::nullopt;
                        });
    // The element is late: nothing after the wait plays, the script does not fail.
    player.Poll(1.0);
    // 2 s into a wait that allows 5 s, so the script is held but has not failed.
    player.Poll(3.0);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(player.failed());
    // It comes at 3.2 s: the click goes at once, and the touch 0.5 s later (not at once).
    playShown = true;
    player.Poll(3.2);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The wait was due at 1.0 and ended at 3.2; the 2.2 s difference is added to the time of the
    // events after it.
    EXPECT_DOUBLE_EQ(player.delay(), 2.2);
    // The touch is now due at 1.5 + 2.2 = 3.7, so 3.6 is still too early.
    player.Poll(3.6);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    player.Poll(3.7);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    // The second wait starts at 4.2 s; its element never comes, and after 3 s the script stops
    // with a line naming the event.
    player.Poll(7.1);
    // The limit is 4.2 + 3 = 7.2. It counts from the time the wait fell due, not from the Poll
    // that first reached it; counted from this Poll at 7.1, the one at 7.3 would not time out.
    EXPECT_FALSE(player.failed());
    player.Poll(7.3);
    ASSERT_TRUE(player.failed());
    // The message gives the time written in the script, 2.00, not the shifted 4.20, so the event
    // can be found in the script's text.
    EXPECT_NE(player.error().find("script event 4 (wait at 2.00 s): no active UI element named "
                                  "'Next' came within 3 s"),
              std::string::npos)
        << player.error();
    // Failing is not finishing: the last click was never played.
    EXPECT_FALSE(player.finished());
}

}  // namespace

namespace {

// Builds a finger event as SDL sends it, with x and y as fractions of the window measured from the
// top left. The touch device is the same for each event, so fingers differ by id alone.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL's events become screen pixels from the bottom left, finger ids from 0, and the game's keys.
TEST_F(InputFeedTest, SdlEventsBecomeScreenInput) {
    SdlInput sdl;
    const glm::ivec2 window(540, 960), drawable(1080, 1920);  // a high-DPI screen
    sdl.Handle(FingerEvent(SDL_FINGERDOWN, 9001, 0.25f, 0.25f), window, drawable);
    sdl.Handle(FingerEvent(SDL_FINGERDOWN, 42, 0.5f, 0.5f), window, drawable);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // Fractions scale by the drawable size and y is flipped: 0.25 * 1080 = 270, (1 - 0.25) * 1920
    // = 1440.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(270, 1440));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    sdl.Handle(FingerEvent(SDL_FINGERUP, 9001, 0.25f, 0.25f), window, drawable);
    // Lets the lifted finger be reported as ended before its number is taken again.
    Frame();
    sdl.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.1f, 0.9f), window, drawable);
    Frame();
    // The freed number is given to the next finger.
    ASSERT_EQ(Input::touchCount(), 2);
    // The list is not sorted by finger number: the finger still held is at index 0 with number 1,
    // and the new one follows it with number 0.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 100;
    click.button.y = 160;
    sdl.Handle(click, window, drawable);
    // A copy of the left click given the right button, so that if it did get through it would show
    // as button 1.
    SDL_Event fromTouch = click;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_RIGHT;
    sdl.Handle(fromTouch, window, drawable);  // a touch reported again as a mouse: ignored
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    sdl.Handle(back, window, drawable);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // Mouse events come in window units, so they are scaled by 1080 / 540 = 2 as well as flipped:
    // 100 * 2 = 200, (960 - 160) * 2 = 1600.
    EXPECT_EQ(Input::mousePosition(), glm::vec3(200, 1600, 0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
}

TEST_F(InputFeedTest, ATargetOfSeveralNamesWaitsForAndClicksTheFirstOneUp) {
    // After a race either Next (won) or Retry (lost) comes; one script goes on either way.
    std::string why;
    auto events = ParseInputScript(R"([
        {"t": 1.0, "type": "wait", "target": "Next|Retry", "timeout": 5},
        {"t": 1.0, "type": "click", "target": "Next|Retry"}
    ])",
                                   &why);
    ASSERT_TRUE(events) << why;
    std::vector<std::string> up;
    // The callback compares whole names, so it finds "Retry" only because the player splits the
    // target at the bar and asks for one name at a time.
    ScriptPlayer player(std::move(*events),
                        [&](const std::string& name) -> std::optional<glm::vec2> {
                            if (std::find(up.begin(), up.end(), name) == up.end())
                                return std::nullopt;
                            // A different x for each name, so the mouse position tells which of
                            // the two was clicked.
                            return glm::vec2(name == "Next" ? 10 : 20, 5);
                        });
    player.Poll(1.5);
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "neither is up yet";
    up = {"Retry"};
    // The wait ends 1 s late, which moves the click to 1.0 + 1.0 = 2.0, so it plays within this
    // same Poll.
    player.Poll(2.0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition().x, 20.0f);
    EXPECT_TRUE(player.finished());
}

}  // namespace
