// The screens between races on a real level scene: the screen stack and the back key, an open
// screen keeping strokes off the drawing board, the menu bar, settings, the review prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "engine/services/DesktopReview.h"
#include "engine/services/NoAccountGameServices.h"
#include "engine/services/ScriptedGameServices.h"
#include "engine/services/ScriptedReview.h"
#include "engine/time/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/content/ContentLoader.h"
#include "game/content/MenusContent.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/level/LevelScene.h"
#include "game/menus/DesktopReviewDialog.h"
#include "game/menus/MenuBar.h"
#include "game/menus/ReviewBeggar.h"
#include "game/menus/ReviewUI.h"
#include "game/menus/SettingsUI.h"
#include "game/race/EndgameUI.h"
#include "game/race/LevelManager.h"
#include "game/uikit/UIScreen.h"
#include "game/uikit/UiKit.h"
#include "game/walker/DWalker.h"
#include "tests/game/game_scenes_fixture.h"

using namespace engine;

// Ends a race at once, as the leader reaching the end of the course does.
struct LevelManagerTestAccess {
    // Stands outside the unnamed namespace below: a struct declared in there would be a different
    // type from any LevelManagerTestAccess named elsewhere.
    static void End(LevelManager& level) { level.EndGame(); }
};

namespace {

// Fixture for the tests that need a running level. A test calls Open first, since `services`,
// `level` and `drawer` are null until then, and afterwards moves time by hand: nothing in the
// world happens between calls to Step, Back, Touch or the runner.
class MenusTest : public GameScenesTest {
  protected:
    // The URL opener and the review service outlive a test, and tests set openers that refer to
    // variables of their own body, which are gone by now. Both are cleared before the base class
    // takes down the rest, so nothing can call into a finished test.
    void TearDown() override {
        SetUrlOpener({});
        SetReviewService(nullptr);
        GameScenesTest::TearDown();
    }

    // Opens the loading scene with scripted game services, then level `scene`.
    void Open(int scene) {
        // The loading scene is built at once, without a frame, so the scripted services below are
        // in place before the first frame runs and can ask for them.
        world.LoadSceneNow(0);
        // Answers are handed to the world as posted work instead of being given inside the call. A
        // test that asks for something must therefore run a few frames before it looks at the
        // outcome.
        services = std::make_shared<ScriptedGameServices>(
            [this](std::function<void()> work) { world.Post(std::move(work)); });
        for (GoogleSavedGames* cloud : world.FindObjectsOfType<GoogleSavedGames>(true))
            cloud->gameServices = services;
        runner.Advance(5);
        // Keeps the level recorded in the save in step with the one loaded by hand on the next
        // line.
        GameManager::Instance->PersistentData->liveSaveData.levelLeftOffIndex = scene;
        world.LoadScene(scene);
        runner.Advance(3);
        // Read after the frames above, because the level scene comes in with them; before that
        // there is no level manager of this scene to fetch.
        level = GameManager::Instance->Refs->LevelManager.Get();
        ASSERT_NE(level, nullptr);
        drawer = world.FindObjectOfType<UILineDrawer>();
        ASSERT_NE(drawer, nullptr);
        // Strokes in these tests are touches put into the InputFeed, so the drawer must not look
        // for them from a mouse.
        drawer->useMouse = false;
    }

    // A plain screen on the level's screens canvas, closed.
    UIScreen* AddScreen(const std::string& name) {
        World::BuildScope scope(world);
        GameObject* canvas = world.Find("Screens Canvas");
        EXPECT_NE(canvas, nullptr);
        // The name is passed both for the objects and as the caption. The kit derives the names of
        // the parts from it: a screen called "Closable" gets a close button that is found as
        // "ClosableClose".
        uikit::ScreenParts parts =
            uikit::MakeScreen(world, name, canvas->transform(), name, {900, 1000});
        auto* screen = parts.root->AddComponent<UIScreen>();
        uikit::BindClose(parts, screen);
        // Deactivated after its parts are bound, so the screen starts closed and joins the stack
        // when a test calls OpenThis.
        parts.root->SetActive(false);
        return screen;
    }

    // One frame of a sixtieth of a second.
    void Step() { runner.Step(1.0 / 60.0); }
    // Press and release get a frame each, so one call is one full key press and the next call
    // counts as a new one. With both in the same frame the press could go unseen.
    void Back() {
        InputFeed::KeyDown(Key::Escape);
        Step();
        InputFeed::KeyUp(Key::Escape);
        Step();
    }
    // A straight stroke in four frames: down, halfway, end, up. From (100, 200) to (300, 200) the
    // middle point is (200, 200), so the board sees the finger travel before it lifts.
    void Touch(glm::vec2 from, glm::vec2 to) {
        InputFeed::TouchDown(0, from);
        Step();
        InputFeed::TouchMove(0, (from + to) * 0.5f);
        Step();
        InputFeed::TouchMove(0, to);
        Step();
        InputFeed::TouchUp(0, to);
        Step();
    }

    MenuBar* Bar() { return world.FindObjectOfType<MenuBar>(true); }
    // Asks about the whole chain of parents, so a bar under a hidden parent counts as hidden. A
    // missing bar reads as hidden too.
    bool BarShown() {
        GameObject* row = world.Find("MenuBar", true);
        return row && row->activeInHierarchy();
    }
    SettingsUI* Settings() { return world.FindObjectOfType<SettingsUI>(true); }
    // Gives the text as it was set, not as it is drawn: buttons show capitals, which `shownText()`
    // returns. A missing object or one without Text gives "<missing>", so the comparison fails
    // with a readable message instead of a null access.
    std::string TextOf(const std::string& name) {
        GameObject* o = world.Find(name, true);
        return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<missing>";
    }
    PersistentData* Data() { return GameManager::Instance->PersistentData.Get(); }
    void EndRace() {
        LevelManagerTestAccess::End(*level);
        // The panel's buttons come after half a second of real time.
        runner.AdvanceSeconds(0.7);
    }

    // Shared with the scene's GoogleSavedGames objects, so a result queued here by a test is the
    // one they receive.
    std::shared_ptr<ScriptedGameServices> services;
    // These two point into the loaded scene and are good until another scene is loaded. Whoever
    // loads one must fetch them again before use.
    LevelManager* level = nullptr;
    UILineDrawer* drawer = nullptr;
};

TEST_F(MenusTest, BackKeyClosesTheTopmostScreenOnePerPress) {
    Open(1);
    UIScreen* first = AddScreen("First");
    UIScreen* second = AddScreen("Second");
    first->OpenThis();
    second->OpenThis();
    Step();
    // The order of opening decides the order of the stack: Second was opened last and lies on top.
    ASSERT_EQ(UIScreen::Topmost(), second);
    ASSERT_EQ(UIScreen::OpenScreens().size(), 2u);

    Back();
    EXPECT_FALSE(second->IsOpen());
    EXPECT_TRUE(first->IsOpen());
    EXPECT_EQ(UIScreen::Topmost(), first);

    // Reopening a screen puts it on top again.
    second->OpenThis();
    // Here the stack is First, Second. Closing and reopening First turns it into Second, First, so
    // the next press takes First and leaves Second for the one after.
    first->CloseThis();
    first->OpenThis();
    Step();
    EXPECT_EQ(UIScreen::Topmost(), first);
    Back();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    Back();
    EXPECT_EQ(UIScreen::Topmost(), nullptr);
    // With nothing open the key closes nothing and nothing breaks.
    Back();
    EXPECT_EQ(UIScreen::Topmost(), nullptr);
}

TEST_F(MenusTest, AScreenThatMustBeAnsweredKeepsTheBackKey) {
    Open(1);
    UIScreen* below = AddScreen("Below");
    UIScreen* question = AddScreen("Question");
    // With this off the key does not close the screen, and the press is not passed down to the one
    // below either: both must still be open after it.
    question->closesOnBack = false;
    below->OpenThis();
    question->OpenThis();
    Step();
    Back();
    EXPECT_TRUE(question->IsOpen());
    EXPECT_TRUE(below->IsOpen());
}

TEST_F(MenusTest, CloseButtonClosesItsScreen) {
    Open(1);
    UIScreen* screen = AddScreen("Closable");
    screen->OpenThis();
    Step();
    GameObject* close = world.Find("ClosableClose");
    ASSERT_NE(close, nullptr);
    // Press runs the button's action directly, without a touch or a frame, so the screen is
    // already closed on the next line.
    close->GetComponent<Button>()->Press();
    EXPECT_FALSE(screen->IsOpen());
}

// A kit button that cannot be pressed shows the flat disabled grey, whatever its colour, and
// gets its colours back (with any set meanwhile) when it can be pressed again.
TEST_F(MenusTest, DisabledButtonsLookDisabledAndGetTheirColoursBack) {
    Open(1);
    UIScreen* screen = AddScreen("Looks");
    screen->OpenThis();
    const uikit::Theme& th = uikit::theme();
    engine::Text* caption = nullptr;
    // The caption's Text comes back through the last argument, so its colour can be followed along
    // with the plate's.
    Button* captioned = uikit::CaptionButtonAt(world, "Captioned", &screen->transform(), {}, "OPEN",
                                               th.green, 40.0f, &caption);
    Button* icon =
        uikit::IconButton(world, "Icon", &screen->transform(), {}, nullptr, th.ink, th.paper);
    auto* iconPicture = world.Find("IconIcon")->GetComponent<engine::Image>();
    // The plate is the Image on the button's own object; the icon is a separate object with an
    // Image of its own, named after the button: "Icon" gives "IconIcon".
    auto plate = [](Button* b) { return b->gameObject().GetComponent<engine::Image>()->color; };
    Step();
    EXPECT_EQ(plate(captioned), th.green);
    // Changing `interactable` alone repaints nothing at this point; the new look is checked after
    // the frame that follows.
    captioned->interactable = icon->interactable = false;
    Step();
    EXPECT_EQ(plate(captioned), th.disabledPlate);
    EXPECT_EQ(caption->color, th.disabledText);
    EXPECT_EQ(plate(icon), th.disabledPlate);
    EXPECT_EQ(iconPicture->color, th.disabledText);
    // Code that recolours the button while it is disabled: the new colour shows once it is back.
    captioned->gameObject().GetComponent<engine::Image>()->color = th.blue;
    // This frame comes while the button is still disabled: the blue has to be noticed and covered
    // with grey again. Afterwards blue, not the first green, is the colour to give back.
    Step();
    EXPECT_EQ(plate(captioned), th.disabledPlate);
    captioned->interactable = icon->interactable = true;
    Step();
    EXPECT_EQ(plate(captioned), th.blue);
    // The caption was never recoloured, so it returns to the white it was built with, while its
    // plate comes back blue.
    EXPECT_EQ(caption->color, glm::vec4(1.0f));
    EXPECT_EQ(plate(icon), th.ink);
    EXPECT_EQ(iconPicture->color, th.paper);
}

TEST_F(MenusTest, AStrokeOverAnOpenScreenNeverReachesTheBoard) {
    Open(2);
    UIScreen* screen = AddScreen("Over");
    screen->OpenThis();
    Step();
    // On the board's rectangle, under the screen: the backdrop takes it.
    Touch({100, 200}, {300, 200});
    // No trace of the stroke may remain: no drawing under way, no points gathered, the player not
    // ready and the guide line still showing.
    EXPECT_FALSE(drawer->drawingInProgress);
    EXPECT_TRUE(drawer->worldSpacePositions.empty());
    EXPECT_EQ(level->player1->readyState, ReadyState::NotReady);
    EXPECT_TRUE(level->guidelinerenderer->gameObject().activeSelf());
    // Two seconds give the bots of this level time to appear if the touch had started the placing
    // after all. The single walker counted is the player.
    runner.AdvanceSeconds(2.0);
    EXPECT_EQ(world.FindObjectsOfType<DWalker>().size(), 1u) << "no bot may come";

    // Once the screen is closed the same stroke makes legs.
    screen->CloseThis();
    // A frame for the closing to take effect before the finger comes down. The repeated stroke
    // also proves that its points do lie on the board, so the first one failed because of the
    // screen and not because it missed.
    Step();
    Touch({100, 200}, {300, 200});
    EXPECT_EQ(level->player1->readyState, ReadyState::Ready);
}

TEST_F(MenusTest, BarShowsBeforeTheRaceHidesWhenPlacingStartsAndReturnsAtTheEnd) {
    Open(2);
    Step();
    EXPECT_TRUE(BarShown());
    for (const char* name : {"UpgradesButton", "SkinsButton", "SettingsButton"}) {
        GameObject* button = world.Find(name, true);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->activeInHierarchy()) << name;
    }
    // The first stroke's finger going down on the board starts the placing.
    InputFeed::TouchDown(0, {100, 200});
    Step();
    EXPECT_TRUE(level->playersPlacing);
    EXPECT_FALSE(BarShown());
    // Lifting the finger does not undo the start of the placing: the bar is still away a second
    // later and comes back with the end of the race.
    InputFeed::TouchUp(0, {100, 200});
    runner.AdvanceSeconds(1.0);
    EXPECT_FALSE(BarShown());

    EndRace();
    EXPECT_TRUE(BarShown()) << "on the end-of-race panel";
    // Hiding the panel to look at the photo hides the bar; showing it brings the bar back.
    world.Find("HideUIButton", true)->GetComponent<Button>()->Press();
    Step();
    EXPECT_FALSE(BarShown());
    world.Find("ShowUIButton", true)->GetComponent<Button>()->Press();
    Step();
    EXPECT_TRUE(BarShown());
}

// In a wide window (a desktop or a phone on its side) UPGRADES and SKINS stand on the desk right
// of the board and the chest and a reminder of the board left of it, where a touch reaches them;
// after the race HIDE keeps to the window's lower right corner. Back in a tall window everything
// returns to its place.
TEST_F(MenusTest, InAWideWindowTheButtonsStandOnTheDeskBesideTheBoard) {
    // The window size is shared by all tests, so the original is kept and set again before the
    // end. It also serves as the phone's shape for the comparisons in between.
    const glm::ivec2 tall(Screen::width(), Screen::height());
    Open(1);
    // An object's rectangle in screen pixels, with y growing upwards, so y + height is its top
    // edge. Inactive objects are found too. A missing name records a failure and gives an empty
    // rectangle, so the test goes on without a null access.
    auto bounds = [&](const char* name) {
        GameObject* o = world.Find(name, true);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<RectTransform>()->ScreenBounds() : Rect{};
    };
    // Taken before any resize, to compare with the place the button has after the window has been
    // wide and tall again.
    const Rect tallUpgrades = bounds("UpgradesButton");
    const Text* tip = world.Find("DeskTip", true)->GetComponent<Text>();
    EXPECT_FALSE(tip->enabled()) << "a phone has no desk beside the board";
    Screen::SetSize(1920, 1080);
    // The canvases follow a new window size in the frames after it, so positions are read after
    // two of them.
    runner.Advance(2);
    const Rect paper = bounds("DrawingBox");
    // The board's reminder on the desk left of it.
    EXPECT_TRUE(tip->enabled());
    EXPECT_LE(bounds("DeskTip").x + bounds("DeskTip").width, paper.x);
    // On the desk means right of the paper's right edge, inside the window, and no higher than the
    // paper's top edge.
    for (const char* name : {"UpgradesButton", "SkinsButton"}) {
        const Rect r = bounds(name);
        EXPECT_GE(r.x, paper.x + paper.width) << name;
        EXPECT_LE(r.x + r.width, 1920.0f) << name;
        EXPECT_GE(r.y, 0.0f) << name;
        EXPECT_LE(r.y + r.height, paper.y + paper.height) << name << " is not on the desk";
    }
    const Rect chest = bounds("Chest");
    EXPECT_LE(chest.x + chest.width, paper.x);
    EXPECT_LE(chest.y + chest.height, paper.y + paper.height);
    // A touch on SKINS opens its screen: the desk under it does not take the touch.
    const glm::vec2 onSkins = bounds("SkinsButton").center();
    // A real touch at the button's centre instead of Press, so that it has to get past whatever is
    // drawn there. An object lying over the button would take it and no screen would open.
    InputFeed::TouchDown(0, onSkins);
    Step();
    InputFeed::TouchUp(0, onSkins);
    Step();
    ASSERT_NE(UIScreen::Topmost(), nullptr);
    EXPECT_EQ(UIScreen::Topmost()->gameObject().name(), "SkinsScreen");
    // Its page of sixteen places takes the width: two rows of eight (a grid about three and a
    // half times as wide as high) inside its panel and the window; back on a phone, four rows of
    // four (a little taller than wide).
    auto pageShape = [&](float aspect) {
        // Lays the canvases out now, so the rectangles below belong to the current window size.
        engine::LayoutCanvases(world);
        const Rect panel = bounds("SkinsScreenPanel");
        const Rect grid = bounds("SkinsGrid");
        EXPECT_NEAR(grid.width / grid.height, aspect, 0.05f);
        EXPECT_GE(grid.x, panel.x);
        EXPECT_LE(grid.x + grid.width, panel.x + panel.width);
        EXPECT_GE(grid.y, panel.y);
        EXPECT_LE(grid.y + grid.height, panel.y + panel.height);
        EXPECT_GE(panel.x, 0.0f);
        EXPECT_LE(panel.x + panel.width, static_cast<float>(Screen::width()));
        EXPECT_GE(panel.y, 0.0f);
        EXPECT_LE(panel.y + panel.height, static_cast<float>(Screen::height()));
    };
    // The expected shape comes from places of 240 by 312 with gaps of 12 across and 10 down. Two
    // rows of eight are 2004 wide and 634 high, a ratio of about 3.16.
    pageShape((8 * 240.0f + 7 * 12.0f) / (2 * 312.0f + 10.0f));
    Screen::SetSize(tall.x, tall.y);
    runner.Advance(2);
    // Four rows of four are 996 wide and 1278 high, a ratio of about 0.78. The screen stayed open
    // during the resize, so this also shows that an open page rearranges itself.
    pageShape((4 * 240.0f + 3 * 12.0f) / (4 * 312.0f + 3 * 10.0f));
    // Wide again before the screen is closed, because UPGRADES is next touched at its place on the
    // desk.
    Screen::SetSize(1920, 1080);
    runner.Advance(2);
    Back();
    runner.Advance(2);
    // UPGRADES: its two cards side by side in a wide window, one over the other on a phone,
    // inside the panel either way.
    const glm::vec2 onUpgrades = bounds("UpgradesButton").center();
    InputFeed::TouchDown(0, onUpgrades);
    Step();
    InputFeed::TouchUp(0, onUpgrades);
    Step();
    ASSERT_NE(UIScreen::Topmost(), nullptr);
    ASSERT_EQ(UIScreen::Topmost()->gameObject().name(), "UpgradesScreen");
    auto cards = [&](bool sideBySide) {
        engine::LayoutCanvases(world);
        const Rect panel = bounds("UpgradesScreenPanel");
        const Rect speed = bounds("SpeedCard"), stability = bounds("StabilityCard");
        for (const Rect& r : {speed, stability}) {
            EXPECT_GE(r.x, panel.x);
            EXPECT_LE(r.x + r.width, panel.x + panel.width);
            EXPECT_GE(r.y, panel.y);
            EXPECT_LE(r.y + r.height, panel.y + panel.height);
        }
        // Being inside the panel would not rule out one card covering the other, so that is
        // checked apart from the arrangement.
        EXPECT_FALSE(speed.Overlaps(stability));
        if (sideBySide) {
            EXPECT_NEAR(speed.y, stability.y, 0.5f);
            EXPECT_LT(speed.x + speed.width, stability.x);
        } else {
            EXPECT_NEAR(speed.x, stability.x, 0.5f);
            // With y growing upwards, the upper card is the one whose lower edge lies above the
            // other's top edge.
            EXPECT_GT(speed.y, stability.y + stability.height) << "Speed stands over Stability";
        }
    };
    cards(true);
    Screen::SetSize(tall.x, tall.y);
    runner.Advance(2);
    cards(false);
    Screen::SetSize(1920, 1080);
    runner.Advance(2);
    // The screen must be gone before the race ends, so that the end-of-race panel is measured with
    // nothing open over it.
    Back();

    EndRace();
    const Rect hide = bounds("HideUIButton");
    // The corner is taken as the right fifth and the lowest fifth of the window: from x 1536 on,
    // and up to y 216.
    EXPECT_GE(hide.x, 1920.0f * 0.8f);
    EXPECT_LE(hide.y + hide.height, 1080.0f * 0.2f);

    Screen::SetSize(tall.x, tall.y);
    runner.Advance(2);
    const Rect upgrades = bounds("UpgradesButton");
    EXPECT_NEAR(upgrades.x, tallUpgrades.x, 0.5f);
    EXPECT_NEAR(upgrades.y, tallUpgrades.y, 0.5f);
    EXPECT_LE(bounds("HideUIButton").x + bounds("HideUIButton").width, static_cast<float>(tall.x));
}

TEST_F(MenusTest, BarButtonsOpenWhatIsAttachedAndHideWithoutIt) {
    Open(1);
    MenuBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // An entry without an opener has nothing to do: its button disappears with the next frame and
    // Open answers false.
    bar->SetOpener(MenuBar::kUpgrades, nullptr);
    Step();
    EXPECT_FALSE(world.Find("UpgradesButton", true)->activeSelf());
    EXPECT_FALSE(bar->Open(MenuBar::kUpgrades));

    int opened = 0;
    // Attaching an opener is enough to bring the button back after a frame; the bar needs no
    // rebuilding.
    bar->SetOpener(MenuBar::kUpgrades, [&] { ++opened; });
    Step();
    ASSERT_TRUE(world.Find("UpgradesButton", true)->activeSelf());
    world.Find("UpgradesButton")->GetComponent<Button>()->Press();
    EXPECT_EQ(opened, 1);

    // The gear opens settings; a screen that is gone leaves its button harmless.
    world.Find("SettingsButton")->GetComponent<Button>()->Press();
    EXPECT_TRUE(Settings()->IsOpen());
    UIScreen* gone = AddScreen("Gone");
    bar->Attach(MenuBar::kSkins, gone);
    // The bar still holds the attachment when the screen goes. The frame after Destroy lets the
    // removal happen before the entry is used.
    Destroy(&gone->gameObject());
    Step();
    // True although no screen can open any more: the answer tells that something is attached to
    // the entry, not that a screen is now showing.
    EXPECT_TRUE(bar->Open(MenuBar::kSkins));
}

TEST_F(MenusTest, SettingsShowTheSignInStateAndTheVersion) {
    struct Case {
        SignInStatus status;
        std::string line;
        std::string caption;
        bool buttonUsable;
    } cases[] = {
        {SignInStatus::Success, "Signed in as Test Player", "Signed In", false},
        {SignInStatus::Canceled, "NOT SIGNED IN", "Sign In", true},
        {SignInStatus::InternalError, "NOT SIGNED IN", "Sign In", true},
    };
    Open(1);
    GoogleSavedGames* cloud = Data()->googleSavedGames.Get();
    for (const Case& c : cases) {
        // The services answer the same way, so the display name is there exactly when signed in.
        services->signInResults.push_back(c.status);
        // Takes the result queued just above. The answer arrives as posted work, so the status is
        // read two frames later.
        cloud->ManualAuthenticate();
        runner.Advance(2);
        ASSERT_EQ(cloud->signInStatus, c.status);
        // The texts are filled in when the panel opens. Each case therefore opens it after the
        // sign-in has been answered and closes it at the end, or the next case would read old
        // texts.
        Settings()->OpenThis();
        EXPECT_EQ(TextOf("SignedInAsText"), c.line) << ToString(c.status);
        EXPECT_EQ(TextOf("SignInButtonText"), c.caption) << ToString(c.status);
        // Drawn in capitals, as every button of the game.
        std::string caps = c.caption;
        std::transform(caps.begin(), caps.end(), caps.begin(), ::toupper);
        EXPECT_EQ(world.Find("SignInButtonText", true)->GetComponent<Text>()->shownText(), caps);
        EXPECT_EQ(world.Find("SignInButton", true)->GetComponent<Button>()->interactable,
                  c.buttonUsable)
            << ToString(c.status);
        EXPECT_EQ(TextOf("VersionText"), "v" + Application::version());
        Settings()->CloseThis();
    }
}

TEST_F(MenusTest, WithoutAnAccountToSignInToTheSettingsSaySoAndTheGameGoesOn) {
    Open(1);
    GoogleSavedGames* cloud = Data()->googleSavedGames.Get();
    // Replaces the scripted services for this one object with ones that have no account to offer,
    // which the panel words differently from a refused sign-in.
    cloud->gameServices = std::make_shared<NoAccountGameServices>(
        [this](std::function<void()> work) { world.Post(std::move(work)); });
    cloud->ManualAuthenticate();
    runner.Advance(2);
    EXPECT_NE(cloud->signInStatus, SignInStatus::Success);
    Settings()->OpenThis();
    EXPECT_EQ(TextOf("SignedInAsText"), "SIGN-IN IS NOT AVAILABLE HERE");
    EXPECT_FALSE(world.Find("SignInButton", true)->GetComponent<Button>()->interactable);
    Settings()->CloseThis();
    // The local save is untouched by the cloud's refusals.
    Data()->liveSaveData.playerCoins = 77;
    Data()->SaveFile();
    runner.Advance(3);
    // The coins in memory are wiped between saving and loading, so the 77 found afterwards can
    // have come from the stored file and from nowhere else.
    Data()->liveSaveData.playerCoins = 0;
    Data()->LoadFile();
    runner.Advance(3);
    EXPECT_EQ(Data()->liveSaveData.playerCoins, 77);
}

TEST_F(MenusTest, SettingsSignInSignsInAndTheTextChangesOnTheNextOpening) {
    Open(1);
    // Queued before the press, because the button asks the services straight away and the script
    // must have an answer ready.
    services->signInResults.push_back(SignInStatus::Success);
    Settings()->OpenThis();
    world.Find("SignInButton")->GetComponent<Button>()->Press();
    runner.Advance(2);
    EXPECT_EQ(Data()->googleSavedGames->signInStatus, SignInStatus::Success);
    EXPECT_EQ(TextOf("SignedInAsText"), "NOT SIGNED IN") << "the open panel keeps its texts";
    Settings()->CloseThis();
    Settings()->OpenThis();
    EXPECT_EQ(TextOf("SignedInAsText"), "Signed in as Test Player");
}

TEST_F(MenusTest, VibrationSwitchStoresAtOnceAndRefreshWritesTheSameValueBack) {
    Open(1);
    // The stored value and the one in memory both say off while the switch is built on. Opening
    // the panel then has to move the switch, which is the case where a refresh could write a wrong
    // value back.
    PreferenceStore::Shared().SetInt("vibration", 0);
    PreferenceStore::Shared().Save();
    Data()->vibration = 0;
    auto* toggle = world.Find("VibrationToggle", true)->GetComponent<Toggle>();
    ASSERT_TRUE(toggle->isOn());  // as built: the refresh moves it
    int changes = 0;
    // Registered after the level is built and before the panel opens, so the count covers the
    // refresh alone.
    toggle->onValueChanged.Add(this, [&](bool) { ++changes; });

    Settings()->OpenThis();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1) << "the refresh goes through the switch's change";
    EXPECT_EQ(Data()->vibration, 0);
    // A second store built on the same file reads what is really written there, not what the
    // shared one remembers. The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(PreferenceStore(PreferenceStore::Shared().File()).GetInt("vibration", -1), 0);

    // The player flips it: stored at once, in the file.
    toggle->SetIsOn(true);
    EXPECT_EQ(Data()->vibration, 1);
    EXPECT_EQ(PreferenceStore(PreferenceStore::Shared().File()).GetInt("vibration", -1), 1);
    // The switch lives as long as the world, but the listener refers to a variable of this test,
    // so it is taken off before that variable goes.
    toggle->onValueChanged.Remove(this);
}

TEST_F(MenusTest, SoundAndMusicSwitchesShowTheStoredChoiceAndStoreAChangeAtOnce) {
    Open(1);
    // The two start with opposite values, so a switch wired to the other one's setting would show
    // up at once.
    Data()->sound = 0;
    Data()->music = 1;
    auto* sound = world.Find("SoundToggle", true)->GetComponent<Toggle>();
    auto* music = world.Find("MusicToggle", true)->GetComponent<Toggle>();
    Settings()->OpenThis();
    EXPECT_FALSE(sound->isOn());
    EXPECT_TRUE(music->isOn());

    // Each flip is in the preference file at once, beside "vibration"; the others keep theirs.
    music->SetIsOn(false);
    sound->SetIsOn(true);
    // Opened after both flips and without any call to save in between, so what it finds was
    // written by the switches themselves.
    const PreferenceStore stored(PreferenceStore::Shared().File());
    EXPECT_EQ(stored.GetInt("music", -1), 0);
    EXPECT_EQ(stored.GetInt("sound", -1), 1);
    EXPECT_EQ(stored.GetInt("vibration", -1), Data()->vibration);
    EXPECT_EQ(Data()->sound, 1);
    EXPECT_EQ(Data()->music, 0);
    // They come back on the next start.
    Data()->sound = Data()->music = 7;
    Data()->LoadPrefs();
    EXPECT_EQ(Data()->sound, 1);
    EXPECT_EQ(Data()->music, 0);
}

TEST_F(MenusTest, GoToUrlMarksTheRecordEvenWhenTheAddressCannotOpen) {
    Open(1);
    std::vector<std::string> asked;
    // Notes each address and reports that it could not be opened. The record must be marked all
    // the same.
    SetUrlOpener([&](const std::string& address) {
        asked.push_back(address);
        return false;
    });
    ReviewUI* review = world.FindObjectOfType<ReviewUI>(true);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->feedbackURL, content->menus.reviewURL);
    Data()->liveSaveData.reviewedAlready = false;
    // Reached from settings: its rate button opens the panel.
    Settings()->OpenThis();
    world.Find("RateButton")->GetComponent<Button>()->Press();
    ASSERT_TRUE(review->IsOpen());
    world.Find("ReviewGoButton")->GetComponent<Button>()->Press();
    EXPECT_TRUE(Data()->liveSaveData.reviewedAlready);
    EXPECT_EQ(asked, std::vector<std::string>{content->menus.reviewURL});
    // The review panel closes itself and uncovers the settings it was opened from.
    EXPECT_FALSE(review->IsOpen());
    EXPECT_TRUE(Settings()->IsOpen());
    // The other games open their page.
    world.Find("OtherGamesButton")->GetComponent<Button>()->Press();
    EXPECT_EQ(asked.back(), content->menus.otherGamesURL);
}

// MenusTest with a scripted review service, for the prompt that depends on how races end. The base
// TearDown removes the service again.
class ReviewFlowTest : public MenusTest {
  protected:
    // The service is set before any test calls Open, so it is already there when the scenes with
    // the ReviewBeggar are built.
    void SetUp() override {
        MenusTest::SetUp();
        review = std::make_shared<ScriptedReview>(
            [this](std::function<void()> work) { world.Post(std::move(work)); });
        SetReviewService(review);
    }
    // Plays level 1 to its end with the player first (it races alone), then loads it again.
    void Win() {
        EndRace();
        world.LoadScene(1);
        runner.Advance(3);
        // The old level manager went with its scene, so the pointer is renewed for the next
        // EndRace. `drawer` is not renewed here and must not be used after a Win.
        level = GameManager::Instance->Refs->LevelManager.Get();
    }
    // Looked up anew on each call, so no pointer is held across the reloads. The count of first
    // places does carry over them.
    ReviewBeggar* Beggar() { return world.FindObjectOfType<ReviewBeggar>(true); }
    std::shared_ptr<ScriptedReview> review;
};

TEST_F(ReviewFlowTest, TheThirdWinOfARunAsksOnceAndLaunchesWithTheTicket) {
    Open(1);
    ASSERT_NE(Beggar(), nullptr);
    Win();
    Win();
    // Two wins are not enough; checking here pins the request to the third and not to an earlier
    // one.
    EXPECT_EQ(review->requests, 0);
    Win();
    // The request is answered by posted work, and the launch follows from that answer, so both
    // need frames to happen.
    runner.Advance(3);
    EXPECT_EQ(Beggar()->firstPlaceFinishes(), 3);
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 1);
    ASSERT_TRUE(review->launched.has_value());
    EXPECT_EQ(review->launched->ticket, 100u);
    EXPECT_FALSE(Beggar()->playReviewInfo().has_value()) << "a ticket is used once";
    Win();
    runner.Advance(3);
    EXPECT_EQ(review->requests, 1) << "once per run";
}

TEST_F(ReviewFlowTest, AFailedRequestLaunchesNothing) {
    // Set before the level opens, so the one request of the run meets it. The request still counts
    // as made, but there is no ticket to keep or to launch with.
    review->requestError = ReviewError{-100, "no review today"};
    Open(1);
    for (int i = 0; i < 3; ++i)
        Win();
    runner.Advance(3);
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 0);
    EXPECT_FALSE(Beggar()->playReviewInfo().has_value());
}

TEST_F(ReviewFlowTest, ALossCountsNothing) {
    Open(2);
    // A bot that stands ahead of the player makes the player second.
    level->StartPlacingPlayers();
    runner.AdvanceSeconds(2.0);
    ASSERT_NE(level->player2.Get(), nullptr);
    // The course runs along x, so five units more put the bot in front. It is moved just before
    // the end, which leaves the player little time to change the order.
    level->player2->transform().SetPosition(level->player1->transform().position() +
                                            glm::vec3(5.0f, 0.0f, 0.0f));
    EndRace();
    EXPECT_EQ(level->GetPlayerPlacement(), 2);
    EXPECT_EQ(Beggar()->firstPlaceFinishes(), 0);
}

TEST_F(MenusTest, ReviewDialogShowsWhileTheFlowIsOnAndTheBackKeyPutsItOff) {
    Open(1);
    auto review = std::make_shared<DesktopReview>(DesktopReview::Options{
        "https://inkstride.example.com/review",
        [this](std::function<void()> work) { world.Post(std::move(work)); }});
    // The dialog watches this review object directly; it is not set as the review service, so the
    // test launches the flow itself.
    BuildDesktopReviewDialog(world, review);
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    UIScreen* below = AddScreen("Below");
    below->OpenThis();
    // Asks for a ticket and launches with it as soon as it arrives. Each call gets a new one,
    // since a ticket serves once, and the frames let both posted steps run.
    auto launch = [&] {
        review->RequestReviewFlow(
            [review](std::optional<ReviewInfo> info, std::optional<ReviewError>) {
                if (info) review->LaunchReviewFlow(*info, {});
            });
        runner.Advance(3);
    };
    launch();
    ASSERT_TRUE(world.Find("ReviewDialog", true)->activeInHierarchy());
    // Two screens are open here. The press must be used up by the dialog and not reach Below as
    // well.
    Back();
    Step();
    EXPECT_FALSE(world.Find("ReviewDialog", true)->activeInHierarchy());
    EXPECT_TRUE(below->IsOpen()) << "one press, one screen";
    EXPECT_TRUE(opened.empty());

    launch();
    world.Find("ReviewRateButton")->GetComponent<Button>()->Press();
    Step();
    EXPECT_FALSE(world.Find("ReviewDialog", true)->activeInHierarchy());
    EXPECT_EQ(opened, std::vector<std::string>{"https://inkstride.example.com/review"});
}

TEST(DesktopReviewTest, RateOpensTheReviewPageLaterDoesNotAndATicketServesOnce) {
    std::vector<std::function<void()>> posted;
    // Stands in for the main loop, as this test has no world. The batch is moved out first: work
    // that posts more work adds to the emptied list, which waits for the next run, and the loop
    // never walks a vector that is growing.
    auto run = [&] {
        auto work = std::move(posted);
        posted.clear();
        for (auto& w : work)
            w();
    };
    DesktopReview review({"https://inkstride.example.com/review",
                          [&](std::function<void()> w) { posted.push_back(std::move(w)); }});
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    std::optional<ReviewInfo> ticket;
    review.RequestReviewFlow(
        [&](std::optional<ReviewInfo> info, std::optional<ReviewError>) { ticket = info; });
    // The answer is still waiting in `posted`, so the ticket is empty until run is called.
    EXPECT_FALSE(ticket) << "answers on the main loop, not inside the call";
    run();
    ASSERT_TRUE(ticket);

    int done = 0;
    std::optional<ReviewError> failure;
    review.LaunchReviewFlow(*ticket, [&](std::optional<ReviewError> e) {
        ++done;
        failure = e;
    });
    run();
    EXPECT_TRUE(review.DialogOpen());
    EXPECT_EQ(done, 0) << "the launch lasts while the dialog is open";
    // Ends the dialog and opens the page; the launch's own callback comes with the run after it,
    // once and without an error.
    review.Rate();
    run();
    EXPECT_FALSE(review.DialogOpen());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(failure);
    EXPECT_EQ(opened, std::vector<std::string>{"https://inkstride.example.com/review"});

    // The same ticket again fails; Later opens nothing.
    review.LaunchReviewFlow(*ticket, [&](std::optional<ReviewError> e) { failure = e; });
    run();
    EXPECT_TRUE(failure);
    EXPECT_FALSE(review.DialogOpen());
    review.RequestReviewFlow(
        [&](std::optional<ReviewInfo> info, std::optional<ReviewError>) { ticket = info; });
    run();
    review.LaunchReviewFlow(*ticket, [](std::optional<ReviewError>) {});
    review.Later();
    run();
    EXPECT_FALSE(review.DialogOpen());
    // Still the one address opened by Rate.
    EXPECT_EQ(opened.size(), 1u);
    // This test has no fixture to clear the opener, which refers to a local variable here.
    SetUrlOpener({});
}

TEST(MenusContentTest, AddressesMustBeOnesTheSystemHandlerIsGiven) {
    const MenuLinks ok = ParseMenus(
        R"({"reviewURL": "https://a.example/r", "otherGamesURL": "https://a.example/g"})", "m");
    EXPECT_EQ(ok.reviewURL, "https://a.example/r");
    EXPECT_EQ(ok.otherGamesURL, "https://a.example/g");
    // Each case spoils one thing in an otherwise good document: a missing entry, a number for an
    // address, one without its scheme, one starting with a dash, and an unknown key. The error
    // must name the entry at fault, which for the unknown key is the key itself.
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"otherGamesURL": "https://a.example/g"})", "reviewURL"},
        {R"({"reviewURL": 5, "otherGamesURL": "https://a.example/g"})", "reviewURL"},
        {R"({"reviewURL": "a.example/r", "otherGamesURL": "https://a.example/g"})", "reviewURL"},
        {R"({"reviewURL": "https://a.example/r", "otherGamesURL": "-x https://a"})",
         "otherGamesURL"},
        {R"({"reviewURL": "https://a.example/r", "otherGamesURL": "https://a", "x": 1})", "x"},
    };
    for (const Case& c : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the field inside the error is
        // checked too. A document that is accepted reaches ADD_FAILURE.
        try {
            ParseMenus(c.json, "content/menus.json");
            ADD_FAILURE() << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.field(), c.field) << c.json << ": " << e.what();
        }
    }
    // Text that is not complete JSON ends in the same error type, so a caller has one kind to
    // catch.
    EXPECT_THROW(ParseMenus("{", "m"), ContentError);
}

}  // namespace
