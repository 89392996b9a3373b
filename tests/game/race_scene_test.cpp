// Whole levels played headless on the physics, from the first touch on the
// board to the end of the race: the order of a level, a one-walker level,
// determinism, and walking that comes from the legs' shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "engine/tween/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/frame/GameManager.h"
#include "game/level/HeadlessRace.h"
#include "game/level/StrokeRecorder.h"
#include "game/race/EndPhotoNotes.h"
#include "game/race/LevelManager.h"
#include "game/race/RaceEffectPresets.h"
#include "game/race/RaceFraming.h"
#include "game/uikit/Sprites.h"
#include "game/walker/BotOperator.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegLibrary.h"

namespace {

// Doubles as the timing tolerance below: the tests look at the race once per stepped frame, so
// they can see an event up to a frame after it is due.
constexpr double kFrame = 1.0 / 60.0;

// The static local loads the content folder on the first call and hands the same object to every
// later one. It is const because the tests share it: a change made for one race would leak into
// the next.
std::shared_ptr<const GameContent> Content() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}

// A stroke of the simulator's examples (app/sim/strokes), recorded as the board does.
std::vector<glm::vec3> ExampleStroke(const std::string& name) {
    std::ifstream in(std::string(INKSTRIDE_SOURCE_DIR) + "/app/sim/strokes/" + name + ".json");
    // A stroke name without a file leaves the stream unreadable, and the parse then throws, so a
    // misspelt name fails the test instead of racing with an empty stroke.
    const nlohmann::json j = nlohmann::json::parse(in);
    std::vector<glm::vec3> path;
    for (const auto& p : j.at("boardPath"))
        path.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
    return StrokeRecorder(Content()->board, -14.0f).Record(path);
}

// What is not set here keeps the defaults of the options struct; tests that want no bots or
// another time limit change the returned copy.
HeadlessRaceOptions Options(int level, const std::string& stroke, std::uint64_t seed = 1) {
    HeadlessRaceOptions o;
    o.level = level;
    o.playerStroke = ExampleStroke(stroke);
    o.seed = seed;
    return o;
}

// An empty slot reads as 0, the same as a walker standing at x 0, so callers that must tell the
// two apart check the reference themselves.
float X(const engine::Ref<DWalker>& w) {
    return w ? w->mainBody->position().x : 0.0f;
}

TEST(RaceSceneTest, AThreeWalkerLevelGoesThroughTheWholeOrder) {
    HeadlessRace race(Content(), Options(3, "loop"));  // Trio: three walkers to x 80
    race.StepFrame();
    LevelManager* lm = race.level();
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->mapSettings.mapPlayerCount, 3);
    EXPECT_EQ(lm->searchingPlayers_txt->text, "Draw when you are ready to start...");
    EXPECT_TRUE(lm->searchingPlayers_txt->gameObject().activeInHierarchy());

    // What happened when, in game seconds.
    std::map<std::string, double> at;
    auto mark = [&](const std::string& what) {
        if (!at.count(what)) at[what] = engine::Time::time();
    };
    std::vector<DWalker*> botsInOrder;
    std::vector<std::string> countdown;
    float lastMinimap = -1.0f;
    bool minimapOffBeat = false, crownWrong = false, movedBeforeRelease = false;
    int minimapMoves = 0, crownedChecks = 0;
    const double fingerDown = 0.5;

    while (!race.Done()) {
        race.StepFrame();
        const long long frame = engine::Time::frameCount();
        const std::string status = lm->searchingPlayers_txt->text;
        if (status == "Searching players...") mark("searching");
        if (status == "Waiting players...") mark("waiting");
        for (BotOperator* op : race.world().FindObjectsOfType<BotOperator>()) {
            DWalker* bot = op->machine.Get();
            if (std::find(botsInOrder.begin(), botsInOrder.end(), bot) == botsInOrder.end()) {
                botsInOrder.push_back(bot);
                mark("bot" + std::to_string(botsInOrder.size()));
            }
        }
        if (lm->readyPlayers == 3) mark("ready");
        const std::string shown = lm->countdown_txt->text;
        if (countdown.empty() ? !shown.empty() : shown != countdown.back()) {
            countdown.push_back(shown);
            mark("show " + shown);
            if (shown == "1") {
                for (const auto* slot : {&lm->player1, &lm->player2, &lm->player3}) {
                    DWalker* w = slot->Get();
                    EXPECT_FALSE(w->legMountRight->gameObject()
                                     .GetComponent<engine::Rigidbody>()
                                     ->isKinematic());
                    EXPECT_TRUE(w->MainRigidbody()->isKinematic()) << "held until the start";
                }
                EXPECT_EQ(lm->gameState, GameState::Pre);
            }
            if (shown == "0") {
                EXPECT_EQ(lm->gameState, GameState::Playing);
                for (const auto* slot : {&lm->player1, &lm->player2, &lm->player3})
                    EXPECT_FALSE(slot->Get()->MainRigidbody()->isKinematic());
                EXPECT_FALSE(lm->pregameUIPanel->activeSelf());
                EXPECT_TRUE(lm->ingameUIPanel->activeSelf());
            }
        }
        if (lm->gameState == GameState::Pre && lm->player1 && std::abs(X(lm->player1)) > 1e-4f)
            movedBeforeRelease = true;
        if (lm->gameState == GameState::Playing) {
            // Lead, crown and minimap change only on every 15th frame.
            const float m = lm->minimap1->value();
            if (m != lastMinimap && frame % 15 != 0 && lastMinimap >= 0.0f) minimapOffBeat = true;
            if (m != lastMinimap) ++minimapMoves;
            lastMinimap = m;
            if (frame % 15 == 0 && lm->currentWinner) {
                for (const auto& w : lm->players) {
                    const bool shows = w->crown->activeSelf();
                    const bool should = w.Get() == lm->currentWinner.Get() && X(w) > 5.0f;
                    if (shows != should) crownWrong = true;
                    crownedChecks += shows;
                }
            }
        }
    }

    // Placing: the status line half a second after the first touch, the bots one second apart.
    EXPECT_NEAR(at["searching"], fingerDown + 0.5, 2 * kFrame);
    EXPECT_NEAR(at["bot1"], at["searching"] + 1.0, 2 * kFrame);
    EXPECT_NEAR(at["bot2"], at["bot1"] + 1.0, 2 * kFrame);
    EXPECT_NEAR(at["waiting"], at["bot2"], kFrame);
    ASSERT_EQ(botsInOrder.size(), 2u);
    EXPECT_EQ(lm->player2.Get(), botsInOrder[0]);
    EXPECT_EQ(lm->player3.Get(), botsInOrder[1]);
    EXPECT_EQ(botsInOrder[0]->mainBody->gameObject().tag(), "player2");
    EXPECT_EQ(botsInOrder[1]->mainBody->gameObject().tag(), "player3");
    EXPECT_EQ(lm->player1->mainBody->gameObject().tag(), "D-Walker");
    EXPECT_EQ(lm->players.size(), 3u);
    EXPECT_FALSE(movedBeforeRelease);

    // The countdown: 3, 2, 1, 0 at 0.7 s intervals from the last walker's report.
    EXPECT_EQ(countdown, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(lm->countdownAnimator->TimesFired("fadein"), 4);
    double previous = at["ready"];
    for (const char* n : {"show 3", "show 2", "show 1", "show 0"}) {
        SCOPED_TRACE(n);
        EXPECT_GE(at[n] - previous, 0.7 - 1e-6);
        EXPECT_LE(at[n] - previous, 0.7 + kFrame + 1e-6);
        previous = at[n];
    }

    EXPECT_FALSE(minimapOffBeat);
    EXPECT_GT(minimapMoves, 20);
    EXPECT_FALSE(crownWrong);
    EXPECT_GT(crownedChecks, 20);

    // The end: the leader at the end of the course, the placing shown, the clock frozen.
    const HeadlessRaceResult r = race.Result();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(lm->gameState, GameState::Ended);
    EXPECT_GE(X(lm->currentWinner), lm->mapSettings.mapEnd);
    EXPECT_EQ(r.placing, lm->GetPlayerPlacement());
    EXPECT_EQ(r.placementText, "----------------------- \n #" + std::to_string(r.placing) +
                                   " PLACE \n-------------------");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(lm->minimap1->maxValue(), lm->mapSettings.mapEnd);
    // Each progress bar ends in its walker's head, in the walker's body colour.
    const engine::Ref<DWalker>* walkers[3] = {&lm->player1, &lm->player2, &lm->player3};
    const engine::Ref<engine::Slider>* bars[3] = {&lm->minimap1, &lm->minimap2, &lm->minimap3};
    for (int i = 0; i < 3; ++i) {
        const auto* head = (*bars[i])->handleRect->gameObject().GetComponent<engine::Image>();
        const auto* body =
            (*walkers[i])->mainBody->gameObject().GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(head && body) << i;
        EXPECT_EQ(head->sprite, sprites::Head()) << i;
        EXPECT_EQ(glm::vec3(head->color), glm::vec3(body->material->color)) << i;
    }
    EXPECT_TRUE(lm->endgameUIPanel->activeSelf());
    const glm::vec3 frozen = lm->player1->mainBody->position();
    for (int i = 0; i < 30; ++i)
        race.StepFrame();
    EXPECT_EQ(lm->player1->mainBody->position(), frozen) << "nothing moves after the end";
}

// A race empties its folder when it ends, so it never runs in the shared temporary folder: when
// it cannot make a folder of its own there, it says so and touches nothing.
TEST(RaceSceneTest, ARaceThatCannotMakeAFolderOfItsOwnSaysSoAndTouchesNothing) {
    const char* old = std::getenv("TMPDIR");
    const std::string kept = old ? old : "";
    // A folder that exists but where no folder can be made.
    ::setenv("TMPDIR", "/proc", 1);
    EXPECT_THROW(HeadlessRace(Content(), Options(1, "loop")), std::runtime_error);
    if (old)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // And with a folder to use, it runs.
    HeadlessRace race(Content(), Options(1, "loop"));
    race.StepFrame();
    EXPECT_NE(race.level(), nullptr);
}

TEST(RaceSceneTest, AOneWalkerLevelStartsAsSoonAsThePlayersLegsAreOn) {
    HeadlessRace race(Content(), Options(1, "loop"));  // Meadow: one walker to x 40
    race.StepFrame();
    LevelManager* lm = race.level();
    double ready = -1, three = -1;
    while (!race.Done()) {
        race.StepFrame();
        if (ready < 0 && lm->readyPlayers == 1) ready = engine::Time::time();
        if (three < 0 && lm->countdown_txt->text == "3") three = engine::Time::time();
    }
    EXPECT_EQ(lm->searchingPlayers_txt->text, "");
    EXPECT_TRUE(race.world().FindObjectsOfType<BotOperator>().empty());
    EXPECT_NEAR(ready, 0.5 + 0.8, 2 * kFrame) << "ready when the stroke is handed over";
    EXPECT_NEAR(three - ready, 0.7, kFrame + 1e-6);
    const HeadlessRaceResult r = race.Result();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.placing, 1);
    EXPECT_EQ(r.placementText, "----------------------- \n #1 PLACE \n-------------------");
    EXPECT_FALSE(lm->minimap2->gameObject().activeSelf());
    EXPECT_FALSE(lm->minimap3->gameObject().activeSelf());
    // The photo does not read as a win over rivals: the line under the placing says it was a
    // solo run.
    race.StepFrame();
    const std::vector<EndPhotoNotes*> notes = race.world().FindObjectsOfType<EndPhotoNotes>();
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_TRUE(notes[0]->winnerNote);
    EXPECT_EQ(notes[0]->winnerNote->text, EndPhotoNotes::kSoloLine);
    EXPECT_TRUE(notes[0]->winnerNote->enabled());
    // The placing's panel and the line's under it are drawn as one banner, of one width.
    const auto* placing = notes[0]->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(placing, nullptr);
    if (!placing->usedFont()) GTEST_SKIP() << "no font";
    auto drawnWidth = [](const engine::Text& text) {
        std::vector<engine::Vertex2D> drawn;
        engine::UiPainter painter(false, &drawn);
        text.Paint(painter);
        float lo = drawn.empty() ? 0.0f : drawn[0].position.x, hi = lo;
        for (const engine::Vertex2D& v : drawn) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
        return hi - lo;
    };
    EXPECT_GT(drawnWidth(*placing), 0.0f);
    EXPECT_NEAR(drawnWidth(*placing), drawnWidth(*notes[0]->winnerNote), 1.0f);
}

// The opening shot's slide and pull back: to the middle of the field, backed away as far as its
// widest walker needs, each within its limit (4 and 8 units).
TEST(RaceFramingTest, TheOpeningShotSlidesToTheFieldAndBacksAwayWithinItsLimits) {
    engine::World world;
    const RaceFraming* framing = world.CreateObject("Camera")->AddComponent<RaceFraming>();
    struct Case {
        const char* what;
        std::vector<float> xs, depths;
        glm::vec2 want;
    };
    const Case cases[] = {
        {"the player alone at the rig", {0.0f}, {14.0f}, {0.0f, 0.0f}},
        {"a bot 4 behind, both in view", {0.0f, -4.0f}, {14.0f, 18.0f}, {-2.0f, 0.0f}},
        {"a bot 6 ahead: to the middle and back", {0.0f, 6.0f}, {14.0f, 14.0f}, {3.0f, 2.8f}},
        {"a bot 12 ahead: both limits", {0.0f, 12.0f}, {14.0f, 14.0f}, {4.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 got = framing->OpeningShot(c.xs.data(), c.depths.data(),
                                                   static_cast<int>(c.xs.size()), 0.0f, 0.25f);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.what;
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.what;
    }
}

// The opening shot keeps every walker in the picture from the bots' arrival into the first
// seconds of the race, on a level whose bot soon leaves the player behind; later the camera is
// back beside the player's walker, looking ahead.
TEST(RaceSceneTest, TheOpeningShotKeepsTheBotsInThePicture) {
    // The same race framed and, to show the bot does leave the picture, without the shot.
    for (const bool framed : {true, false}) {
        HeadlessRace race(Content(), Options(2, "loop"));  // Duel: a bot that pulls away
        race.StepFrame();
        LevelManager* lm = race.level();
        RaceFraming* framing = race.world().FindObjectsOfType<RaceFraming>().front();
        const engine::Camera* camera = framing->gameObject().GetComponent<engine::Camera>();
        const double opening = framing->openingSeconds;
        if (!framed) framing->openingSeconds = 0.0f;
        int shot = 0, outside = 0;
        double start = -1.0;
        while (!race.Done()) {
            race.StepFrame();
            if (lm->gameState == GameState::Playing && start < 0) start = engine::Time::time();
            if (start < 0) continue;
            if (engine::Time::time() - start > opening) break;
            ++shot;
            for (const engine::Ref<DWalker>* w : {&lm->player1, &lm->player2}) {
                const glm::vec3 p = camera->WorldToScreenPoint((*w)->mainBody->position());
                if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > engine::Screen::width() ||
                    p.y > engine::Screen::height())
                    ++outside;
            }
        }
        EXPECT_GT(shot, 300) << "the opening lasts its seconds";
        if (!framed) {
            EXPECT_GT(outside, 0) << "without the shot the bot stays in the picture anyway";
            continue;
        }
        EXPECT_EQ(outside, 0) << "frames with a walker out of the picture";
        // Three seconds on, the camera is back beside the player, looking ahead.
        for (int i = 0; i < 180 && !race.Done(); ++i)
            race.StepFrame();
        const glm::vec3 at = framing->transform().localPosition();
        EXPECT_NEAR(at.x, framing->basePosition.x + framing->lookAhead, 0.2f);
        EXPECT_NEAR(at.z, framing->basePosition.z, 0.2f);
    }
}

// The race's effects burst as the content's presets say: a puff when the player's legs go on, and
// confetti, on the real clock, over the photo when the player wins.
TEST(RaceSceneTest, TheEffectsBurstAsTheContentSays) {
    const RaceEffectPresets& presets = *Content()->effects;
    HeadlessRace race(Content(), Options(1, "loop"));  // Meadow: the player wins alone
    race.StepFrame();
    const std::vector<engine::ParticleSystem*> systems =
        race.world().FindObjectsOfType<engine::ParticleSystem>();
    ASSERT_EQ(systems.size(), 1u);
    const engine::ParticleSystem& particles = *systems[0];
    auto count = [&](auto&& which) {
        int n = 0;
        for (const engine::ParticleSystem::Particle& p : particles.particles())
            n += which(p) ? 1 : 0;
        return n;
    };
    LevelManager* lm = race.level();
    int puff = -1;
    while (!race.Done()) {
        race.StepFrame();
        if (puff < 0 && lm->readyPlayers == 1)
            puff = count([&](const auto& p) { return p.grow == presets.legSwapPuff.grow; });
    }
    EXPECT_GE(puff, presets.legSwapPuff.count);
    ASSERT_EQ(race.Result().placing, 1);
    for (int i = 0; i < 10; ++i)
        race.StepFrame();
    int confetti = 0;
    for (const engine::ParticleBurst& b : presets.winConfetti)
        confetti += b.count;
    EXPECT_GT(confetti, 0);
    EXPECT_EQ(count([](const auto& p) { return p.unscaled; }), confetti);
}

// The level numbers at both ends of the progress bar: this level and the next, and on the last
// level, which leads back to level 1, the end of the game instead of a level that is not there.
TEST(RaceSceneTest, TheProgressBarNamesThisLevelAndTheNext) {
    const int last = static_cast<int>(Content()->levels.size());
    struct Case {
        int level;
        std::string start, next;
    };
    // With ten levels the cases would be 1 to 2, 9 to 10, and 10 to END. The one before the last
    // shows that END does not come a level too early.
    for (const Case& c :
         {Case{1, "1", "2"}, Case{last - 1, std::to_string(last - 1), std::to_string(last)},
          Case{last, std::to_string(last), "END"}}) {
        SCOPED_TRACE(c.level);
        HeadlessRace race(Content(), Options(c.level, "loop"));
        LevelManager* lm = race.level();
        ASSERT_NE(lm, nullptr);
        // The cap makes a level that never starts fail at the assertion below instead of hanging
        // the test.
        for (int i = 0; i < 900 && lm->gameState != GameState::Playing; ++i)
            race.StepFrame();
        ASSERT_EQ(lm->gameState, GameState::Playing);
        EXPECT_EQ(lm->startLevel_txt->text, c.start);
        EXPECT_EQ(lm->nextLevel_txt->text, c.next);
    }
}

TEST(RaceSceneTest, TheSameSeedAndStrokeGiveTheSameRace) {
    HeadlessRaceResult runs[2];
    for (HeadlessRaceResult& r : runs) {
        // Built inside the loop so that the first race is gone before the second begins, and the
        // second starts from a fresh world.
        HeadlessRace race(Content(), Options(3, "line", 42));
        r = race.Run();
    }
    EXPECT_TRUE(runs[0].finished);
    // Exact equality, for the floating point times and positions too: a tolerance would hide the
    // small differences that grow over a race.
    EXPECT_EQ(runs[0].hash, runs[1].hash);
    EXPECT_EQ(runs[0].raceSeconds, runs[1].raceSeconds);
    ASSERT_EQ(runs[0].walkers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(runs[0].walkers[i].finalX, runs[1].walkers[i].finalX);
}

TEST(RaceSceneTest, HowWellAWalkerWalksComesFromItsLegs) {
    // Level, seed and the absence of bots are the same for every call, so a difference in the
    // results can come only from the stroke. The dab is expected to use up its time, hence its
    // shorter limit.
    auto solo = [](const std::string& stroke, double limit) {
        HeadlessRaceOptions o = Options(1, stroke);
        o.bots = false;
        o.timeLimit = limit;
        HeadlessRace race(Content(), o);
        return race.Run();
    };
    const HeadlessRaceResult loop = solo("loop", 60);
    const HeadlessRaceResult line = solo("line", 60);
    const HeadlessRaceResult dab = solo("two-points", 30);
    EXPECT_TRUE(loop.finished);
    EXPECT_TRUE(line.finished);
    // A ratio rather than fixed seconds: if the loop took 20 s, the line would have to take more
    // than 26 s.
    EXPECT_GT(line.raceSeconds, 1.3 * loop.raceSeconds) << "a straight leg walks more slowly";
    EXPECT_FALSE(dab.finished);
    EXPECT_LT(std::abs(dab.walkers.at(0).finalX), 2.0f) << "two close points barely move";
}

TEST(RaceSceneTest, ALevelsBotsTakeTheirLegsFromTheLevelsOwnRecordings) {
    const auto content = Content();
    // Levels are numbered from 1 in the options but from 0 in this list, so this is the level
    // raced with Options(2, ...) below.
    const LevelContent& duel = content->levels.at(1);
    ASSERT_GE(duel.botLegs.size(), 49u);
    {
        HeadlessRace race(content, Options(2, "loop"));
        race.StepFrame();
        const LegLibrary& library = *GameManager::Instance->LegLibrary;
        ASSERT_EQ(library.records.size(), duel.botLegs.size());
        for (std::size_t i = 0; i < duel.botLegs.size(); ++i) {
            SCOPED_TRACE(duel.botLegNames[i]);
            const auto named = std::find(content->legs.names.begin(), content->legs.names.end(),
                                         duel.botLegNames[i]);
            ASSERT_NE(named, content->legs.names.end());
            // Names and records run in parallel, so the place of a name is also the place of its
            // recording. The assertion above must come first, or a name not found would index past
            // the end.
            const auto at = static_cast<std::size_t>(named - content->legs.names.begin());
            EXPECT_EQ(library.records[i].worldPositions, content->legs.records[at].worldPositions);
        }
    }
    {
        // A level that names no recordings races its bots on the whole library.
        HeadlessRace race(content, Options(1, "loop"));
        race.StepFrame();
        EXPECT_EQ(GameManager::Instance->LegLibrary->records.size(), content->legs.records.size());
    }
    // Duel whose bot gets nothing but a dab of two close points, at the start and at every
    // redraw: the bot barely leaves the start while the player's loop walks to the end.
    LevelContent dabbing = duel;
    // Every entry is the same dab, so it does not matter which one the bot draws. The change is
    // made to a copy and passed as an override, which leaves the shared content as it was.
    dabbing.botLegs.assign(49, LegRecording{ExampleStroke("two-points")});
    HeadlessRaceOptions o = Options(2, "loop");
    o.levelOverride = dabbing;
    HeadlessRace race(content, o);
    const HeadlessRaceResult r = race.Run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.placing, 1);
    ASSERT_EQ(r.walkers.size(), 2u);
    EXPECT_LT(std::abs(r.walkers[1].finalX), 2.0f);
    EXPECT_GT(r.walkers[1].legChanges, 1) << "the stuck bot redrew, and got the dab again";
}

TEST(RaceSceneTest, EveryRecordingOfTheLibraryFinishesThePlainLevel) {
    const auto content = Content();
    // Starting values that the first finished race replaces.
    double fastest = 1e9, slowest = 0;
    for (std::size_t i = 0; i < content->legs.records.size(); ++i) {
        SCOPED_TRACE(content->legs.names[i]);
        HeadlessRaceOptions o;
        o.level = 1;
        o.bots = false;
        o.timeLimit = 60;
        // Used as stored, without the recorder that ExampleStroke needs: these positions are
        // already in the form a race takes.
        o.playerStroke = content->legs.records[i].worldPositions;
        HeadlessRace race(content, o);
        const HeadlessRaceResult r = race.Run();
        // Does not stop the loop, so one run names every recording that fails.
        EXPECT_TRUE(r.finished);
        fastest = std::min(fastest, r.raceSeconds);
        slowest = std::max(slowest, r.raceSeconds);
    }
    EXPECT_GT(slowest, 1.5 * fastest) << "not all recordings are equally good";
}

}  // namespace

namespace {

TEST(RaceSceneTest, EveryPartOfAWalkerIsOnTheWalkerLayer) {
    HeadlessRace race(Content(), Options(3, "loop"));
    // Waits for Playing because the legs are put on during the level's start; checked earlier,
    // their pieces would be missing from the count.
    while (!race.Done() && (!race.level() || race.level()->gameState != GameState::Playing))
        race.StepFrame();
    const int walker = Content()->walker.layer;
    const engine::PhysicsWorld* physics = engine::PhysicsWorld::For(race.world());
    ASSERT_NE(physics, nullptr);
    // Walkers pass through one another but still meet what is on layer 0. A part left on another
    // layer would escape this rule, which is why each collider is checked below.
    EXPECT_FALSE(physics->LayersCollide(walker, walker));
    EXPECT_TRUE(physics->LayersCollide(walker, 0));
    std::map<const DWalker*, int> parts;
    // Climbs from each collider to the nearest walker above it and counts the collider there once.
    // Colliders with no walker among their parents, such as those of the course, are passed over.
    for (engine::Collider* c : race.world().FindObjectsOfType<engine::Collider>())
        for (const engine::Transform* t = &c->transform(); t; t = t->parent())
            if (const DWalker* w = t->gameObject().GetComponent<DWalker>()) {
                ++parts[w];
                EXPECT_EQ(c->gameObject().layer(), walker) << c->gameObject().name();
                break;
            }
    // Three walkers, each with its body and the pieces of two legs.
    ASSERT_EQ(parts.size(), 3u);
    // Three is the least possible: one collider for the body and one for each leg. Longer strokes
    // may give more.
    for (const auto& [w, n] : parts)
        EXPECT_GE(n, 3);
}

}  // namespace
