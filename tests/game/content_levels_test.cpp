// The levels as content: every level of the scene list loads and builds with
// all of its pieces, the levels together race one, two and three walkers over
// every kind of course piece and coins, each is finished by most of a sample of
// the recorded strokes, and a broken piece, burst or pool stops with one line
// naming the file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/ContentLoader.h"
#include "game/content/HumanStrokes.h"
#include "game/data/PersistentData.h"
#include "game/data/UpgradeConfig.h"
#include "game/frame/GameManager.h"
#include "game/level/HeadlessRace.h"
#include "game/level/LevelMood.h"
#include "game/level/LevelScene.h"
#include "game/level/StrokeRecorder.h"
#include "game/race/Coin.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/FinishLine.h"
#include "game/race/HoveringPlatformController.h"
#include "game/race/LevelManager.h"
#include "game/race/RotatingMill.h"
#include "game/race/RotatingPlatformController.h"
#include "game/race/Tristana.h"
#include "tests/platform/TempFolder.h"

namespace {

using nlohmann::json;

std::shared_ptr<const GameContent> Content() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}

const std::set<std::string> kKinds = {"coin", "finishLine", "hoveringPlatform", "rotatingPlatform",
                                      "mill", "launchPad"};

TEST(ContentLevelsTest, EveryLevelBuildsWithAllOfItsPiecesAndTogetherTheyUseEveryKind) {
    const auto content = Content();
    ASSERT_GE(content->levels.size(), 12u);
    TempFolder tmp;
    engine::SetDataFolder(tmp.path());
    {
        engine::World world;
        world.SetScenes(MakeGameScenes(content));
        world.LoadSceneNow(0);
        engine::FrameRunner(world).Advance(3);
        GameData& record = GameManager::Instance->PersistentData->liveSaveData;

        std::set<int> playerCounts;
        std::set<std::string> kinds;
        for (std::size_t i = 0; i < content->levels.size(); ++i) {
            const LevelContent& level = content->levels[i];
            SCOPED_TRACE(level.file);
            playerCounts.insert(level.mapSettings.mapPlayerCount);
            std::map<std::string, std::size_t> pieces;
            for (const CoursePieceContent& p : level.coursePieces)
                ++pieces[p.kind];
            for (const auto& [kind, n] : pieces)
                kinds.insert(kind);
            EXPECT_GT(pieces["coin"], 0u);
            EXPECT_EQ(pieces["finishLine"], 1u);

            const int scene = static_cast<int>(i) + 1;
            record.levelLeftOffIndex = scene;
            world.LoadSceneNow(scene);
            auto count = [&world](auto* type) {
                return world.FindObjectsOfType<std::remove_pointer_t<decltype(type)>>(true).size();
            };
            EXPECT_EQ(count(static_cast<Coin*>(nullptr)), pieces["coin"]);
            EXPECT_EQ(count(static_cast<FinishLine*>(nullptr)), pieces["finishLine"]);
            EXPECT_EQ(count(static_cast<HoveringPlatformController*>(nullptr)),
                      pieces["hoveringPlatform"]);
            EXPECT_EQ(count(static_cast<RotatingPlatformController*>(nullptr)),
                      pieces["rotatingPlatform"]);
            EXPECT_EQ(count(static_cast<RotatingMill*>(nullptr)), pieces["mill"]);
            EXPECT_EQ(count(static_cast<Tristana*>(nullptr)), pieces["launchPad"]);
            // Scenery: every object drawn, none solid, and an arch over the finish.
            engine::GameObject* scenery = world.Find("Scenery", true);
            ASSERT_NE(scenery, nullptr);
            EXPECT_GE(scenery->transform().children().size(), level.scenery.size());
            EXPECT_EQ(scenery->GetComponentInChildren<engine::Collider>(true), nullptr);
            std::vector<engine::MeshRenderer*> looks;
            scenery->GetComponentsInChildren(looks, true);
            EXPECT_EQ(looks.size(), scenery->transform().children().size());
            EXPECT_TRUE(std::any_of(level.scenery.begin(), level.scenery.end(), [&](const auto& s) {
                return s.kind == SceneryItemContent::Kind::Arch &&
                       s.position.x == level.mapSettings.mapEnd;
            }));
            auto* lm = world.FindObjectOfType<LevelManager>(true);
            ASSERT_NE(lm, nullptr);
            ASSERT_TRUE(lm->endgameCoinManager);
            EXPECT_EQ(lm->endgameCoinManager->spawnCount, level.coinBurst.spawnCount);
            EXPECT_EQ(lm->endgameCoinManager->spawnRadius, level.coinBurst.spawnRadius);
        }
        EXPECT_EQ(playerCounts, (std::set<int>{1, 2, 3}));
        EXPECT_EQ(kinds, kKinds);
    }
    engine::SetDataFolder({});
}

// A level raced alone by every fifth recording of the leg library: most of them
// reach the end within two minutes. The races stop once the count is decided either way.
class LevelFinishTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelFinishTest, MostOfASampleOfTheRecordingsFinishTheLevel) {
    const auto content = Content();
    const int scene = GetParam();
    if (scene > static_cast<int>(content->levels.size())) GTEST_SKIP() << "no such level";
    const int sample = static_cast<int>((content->legs.records.size() + 4) / 5);
    int raced = 0, finished = 0;
    for (std::size_t leg = 0; leg < content->legs.records.size(); leg += 5) {
        if (2 * finished >= sample || 2 * (raced - finished) > sample) break;
        HeadlessRaceOptions o;
        o.level = scene;
        o.bots = false;
        o.timeLimit = 120;
        o.playerStroke = content->legs.records[leg].worldPositions;
        HeadlessRace race(content, o);
        ++raced;
        if (race.Run().finished) ++finished;
    }
    EXPECT_GE(2 * finished, sample)
        << content->levels[scene - 1].name << ": " << finished << " of the first " << raced
        << " of " << sample << " recordings finish";
}

// People's drawings on level 1, as the board records a finger, at the size they
// were drawn on the board and at the size of a finger filling it: none may jam,
// and each picks up the coins it walks over.
// The sample holds drawings that once never left the start (long curly braces
// and a pigtail) beside common shapes.
TEST(LevelPlayabilityTest, HumanDrawingsOfEverySizeWalkLevelOne) {
    const auto content = Content();
    const std::vector<HumanStroke> strokes =
        ReadHumanStrokes(std::filesystem::path(INKSTRIDE_TEST_FIXTURES) / "human-strokes.json");
    ASSERT_GE(strokes.size(), 8u);
    const StrokeRecorder recorder(content->board, content->board.recording.mainCameraZ);
    int coins = 0;
    for (const CoursePieceContent& piece : content->levels.at(0).coursePieces)
        coins += piece.kind == "coin";
    ASSERT_GT(coins, 0);
    for (const float scale : {content->board.recording.scale, 3.5f}) {
        for (const HumanStroke& s : strokes) {
            HeadlessRaceOptions o;
            o.level = 1;
            o.bots = false;
            o.timeLimit = 60;
            o.playerStroke = recorder.Record(OnBoard(s.points, content->board, scale));
            HeadlessRace race(content, o);
            const HeadlessRaceResult r = race.Run();
            EXPECT_TRUE(r.finished)
                << s.gesture << " " << s.subject << " " << s.speed << " " << s.rep << " at "
                << scale << "x: stopped at x " << (r.walkers.empty() ? 0.0f : r.walkers[0].finalX);
            // However tall the legs, the walker takes the coins it walks over.
            EXPECT_GE(r.coins, coins * 3 / 4)
                << s.gesture << " " << s.subject << " " << s.speed << " " << s.rep << " at "
                << scale << "x picked up " << r.coins << " of " << coins << " coins";
        }
    }
}

// The stability upgrade presses the walker onto what it stands on. At its top it
// must jam no drawing that walks without it: drawings that its weight once
// dropped short of the pad's far side or jammed on Steps, at no bonus and at the
// top bonus, on those two levels.
TEST(LevelPlayabilityTest, TheStabilityUpgradeAtItsTopJamsNoDrawing) {
    const auto content = Content();
    const std::vector<HumanStroke> strokes =
        ReadHumanStrokes(std::filesystem::path(INKSTRIDE_TEST_FIXTURES) / "stability-strokes.json");
    ASSERT_EQ(strokes.size(), 10u);
    const auto levelNamed = [&content](const std::string& name) {
        for (std::size_t i = 0; i < content->levels.size(); ++i)
            if (content->levels[i].name == name) return static_cast<int>(i) + 1;
        ADD_FAILURE() << "no level named " << name;
        return 1;
    };
    // The first six strokes once failed the pads, the last four the steps.
    const struct {
        const char* level;
        std::size_t from, to;
    } cases[] = {{"Springboard", 0, 6}, {"Steps", 6, 10}};
    const StrokeRecorder recorder(content->board, content->board.recording.mainCameraZ);
    for (const auto& c : cases) {
        const int level = levelNamed(c.level);
        for (std::size_t i = c.from; i < c.to; ++i) {
            const HumanStroke& s = strokes[i];
            for (const float stability : {0.0f, content->upgrade->StabilitySliderMax()}) {
                HeadlessRaceOptions o;
                o.level = level;
                o.bots = false;
                o.timeLimit = 60;
                o.stabilitySlider = stability;
                o.playerStroke = recorder.Record(
                    OnBoard(s.points, content->board, content->board.recording.scale));
                HeadlessRace race(content, o);
                const HeadlessRaceResult r = race.Run();
                EXPECT_TRUE(r.finished)
                    << c.level << ", " << s.gesture << " " << s.subject << " " << s.speed << " "
                    << s.rep << " at stability +" << stability << "%: stopped at x "
                    << (r.walkers.empty() ? 0.0f : r.walkers[0].finalX);
            }
        }
    }
}

// The levels of the scene list, counted before any test runs (a list that cannot be
// read counts one level, and the loading tests say what is wrong with it).
int LevelCount() {
    try {
        std::ifstream in(ContentFolder() / "scenes.json");
        return std::max(1, static_cast<int>(json::parse(in).at("levels").size()));
    } catch (const std::exception&) {
        return 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFinishTest, ::testing::Range(1, LevelCount() + 1));

// The shipped Gauntlet holds every kind of piece; each case breaks one of them.
// Every level names its mood, each mood the levels may name has a sky of its own, and a level's
// scene puts its mood's sky and sun up.
TEST(ContentLevelsTest, EveryLevelHasAMoodAndEachMoodItsOwnSky) {
    const auto content = Content();
    std::set<std::string> used;
    for (const LevelContent& level : content->levels) {
        EXPECT_FALSE(level.mood.empty()) << level.name;
        used.insert(level.mood);
    }
    std::set<std::string> moods(std::begin(kSceneryMoods), std::end(kSceneryMoods));
    EXPECT_EQ(used, moods) << "the levels together use every mood";
    std::set<std::tuple<float, float, float>> horizons;
    for (const char* mood : kSceneryMoods) {
        const LevelMoodLook& look = MoodLook(mood);
        EXPECT_STREQ(look.mood, mood);
        horizons.insert({look.horizon.r, look.horizon.g, look.horizon.b});
    }
    EXPECT_EQ(horizons.size(), moods.size()) << "no two moods share a sky";
    EXPECT_STREQ(MoodLook("").mood, "meadow");
    EXPECT_STREQ(MoodLook("no such mood").mood, "meadow");

    engine::World world;
    engine::Light* sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
    ApplyMoodLook(MoodLook("dusk"), *sun);
    EXPECT_EQ(engine::RenderSettings::skyHorizonColor(), MoodLook("dusk").horizon);
    EXPECT_EQ(engine::RenderSettings::fogColor(), MoodLook("dusk").fog);
    EXPECT_EQ(sun->color, MoodLook("dusk").sun);
    engine::RenderSettings::Reset();
}

TEST(ContentLevelsTest, ABrokenPieceBurstOrPoolIsNamedWithItsField) {
    std::ifstream in(ContentFolder() / "levels" / "gauntlet.json");
    const json gauntlet = json::parse(in);
    auto first = [&gauntlet](const std::string& kind) {
        const json& pieces = gauntlet["coursePieces"];
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i]["kind"] == kind) return i;
        ADD_FAILURE() << "the Gauntlet has no " << kind;
        return std::size_t{0};
    };
    const std::string coin = std::to_string(first("coin"));
    const std::string spin = std::to_string(first("rotatingPlatform"));
    const std::string bob = std::to_string(first("hoveringPlatform"));
    const std::string mill = std::to_string(first("mill"));
    const std::string pad = std::to_string(first("launchPad"));
    const std::string line = std::to_string(first("finishLine"));
    auto piece = [](const std::string& i) { return "/coursePieces/" + i; };

    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string field;
        const char* problem;
    };
    const Case cases[] = {
        {"unknown kind",
         [&](json& j) { j[json::json_pointer(piece(coin) + "/kind")] = "trampoline"; },
         "coursePieces[" + coin + "].kind", "no known course piece"},
        {"misspelt field", [&](json& j) { j[json::json_pointer(piece(bob))]["upperLimt"] = 1; },
         "coursePieces[" + bob + "].upperLimt", "not a known field"},
        {"platform sinking below zero",
         [&](json& j) { j[json::json_pointer(piece(bob) + "/lowerLimit")] = -1; },
         "coursePieces[" + bob + "].lowerLimit", "between 0 and 100"},
        {"yoyo not a bool", [&](json& j) { j[json::json_pointer(piece(spin) + "/yoyo")] = "yes"; },
         "coursePieces[" + spin + "].yoyo", "true or false"},
        {"mill without parts",
         [&](json& j) { j[json::json_pointer(piece(mill) + "/parts")] = json::array(); },
         "coursePieces[" + mill + "].parts", "at least one part"},
        {"part of no known shape",
         [&](json& j) { j[json::json_pointer(piece(mill) + "/parts/0/shape/shape")] = "cone"; },
         "coursePieces[" + mill + "].parts[0].shape.shape", "must be \"box\""},
        {"flat launch pad", [&](json& j) { j[json::json_pointer(piece(pad) + "/size/1")] = 0; },
         "coursePieces[" + pad + "].size[1]", "greater than 0"},
        {"coin row without a count",
         [&](json& j) {
             j[json::json_pointer(piece(coin))].erase("count");
             j[json::json_pointer(piece(coin))]["step"] = {1, 0, 0};
         },
         "coursePieces[" + coin + "].step", "needs a count"},
        {"empty coin row", [&](json& j) { j[json::json_pointer(piece(coin) + "/count")] = 0; },
         "coursePieces[" + coin + "].count", "between 1 and 1000"},
        {"finish line of no length",
         [&](json& j) {
             j[json::json_pointer(piece(line) + "/end")] =
                 j[json::json_pointer(piece(line) + "/start")];
         },
         "coursePieces[" + line + "].end", "must differ from start"},
        {"no coin burst", [](json& j) { j.erase("coinBurst"); }, "coinBurst", "is missing"},
        {"scenery of no known kind", [](json& j) { j["scenery"][1]["kind"] = "castle"; },
         "scenery[1].kind", "no known scenery"},
        {"scenery with a misspelt field",
         [](json& j) {
             j["scenery"][1]["colour"] = {1, 1, 1, 1};
         },
         "scenery[1].colour", "not a known field"},
        {"cloud between the camera and the lanes",
         [](json& j) { j["scenery"][j["scenery"].size() - 2]["position"][2] = 9.5; },
         "scenery[" + std::to_string(gauntlet["scenery"].size() - 2) + "].position[2]",
         "between the camera and the walkers"},
        {"arch too low for the walkers",
         [](json& j) { j["scenery"][j["scenery"].size() - 1]["size"][1] = 3; },
         "scenery[" + std::to_string(gauntlet["scenery"].size() - 1) + "].size[1]", "at least 5"},
        {"scenery colour out of range", [](json& j) { j["scenery"][0]["color"][0] = 2; },
         "scenery[0].color[0]", "between 0 and 1"},
        {"burst below its marker", [](json& j) { j["coinBurst"]["spawnRadius"] = 0.5; },
         "coinBurst.spawnRadius", "between 1 and 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json spoilt = gauntlet;
        c.spoil(spoilt);
        try {
            ParseLevel(spoilt.dump(), "content/levels/gauntlet.json");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "content/levels/gauntlet.json");
            EXPECT_EQ(e.field(), c.field);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
        }
    }

    // The pools: only the burst coin is pooled, and never a negative number of copies.
    const std::pair<const char*, std::pair<const char*, const char*>> pools[] = {
        {R"({"pools": [{"name": "coin", "poolSize": 4}]})",
         {"pools[0].name", "no pooled template"}},
        {R"({"pools": [{"name": "coin r", "poolSize": -1}]})", {"pools[0].poolSize", "between 0"}},
        {R"({"pools": [{"name": "coin r", "poolSize": 4}, {"name": "coin r", "poolSize": 2}]})",
         {"pools[1].name", "set up earlier"}},
    };
    for (const auto& [text, expected] : pools) {
        SCOPED_TRACE(text);
        try {
            ParsePools(text, "content/pools.json");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.field(), expected.first);
            EXPECT_NE(std::string(e.what()).find(expected.second), std::string::npos) << e.what();
        }
    }
}

}  // namespace
