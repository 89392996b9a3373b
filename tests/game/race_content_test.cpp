// The content files: the shipped ones load, and a file that is missing,
// malformed or out of range stops the loading with one line naming the file
// and the field.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/content/ContentLoader.h"
#include "tests/platform/TempFolder.h"

namespace {

using nlohmann::json;

// Each test works on its own copy of the shipped content: it spoils a file there, runs the loader
// or the simulator on it, and checks the error that comes back. Table tests call Fresh before each
// case, so one case's damage never reaches the next. Read, Write and Edit take paths relative to
// the copy's root. The members are public because the table lambdas reach them through a plain
// ContentTest&, which protected access would refuse inside a derived test class. The simulator
// tests are built only with INKSTRIDE_SIM defined, and judge the program by its exit status, its
// output and the files it writes.
class ContentTest : public ::testing::Test {
  public:
    void SetUp() override { Fresh(); }
    // A fresh copy of the shipped content in the test's folder.
    void Fresh() {
        // Empties the folder but keeps the folder itself. Files left from an earlier case have to
        // go first: the copy below has no overwrite option and would throw on any file already
        // there.
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            std::filesystem::remove_all(e.path());
        // The target folder already exists, so the recursive copy puts the content's entries
        // straight into it, not into a subfolder.
        std::filesystem::copy(ContentFolder(), tmp.path(),
                              std::filesystem::copy_options::recursive);
    }
    // Throws if the file is missing or no longer parses, so Edit only works on a file that is
    // still valid JSON.
    json Read(const std::string& rel) {
        std::ifstream in(tmp.path() / rel);
        return json::parse(in);
    }
    // Replaces the whole file, or creates it if its folder exists. The temporary stream closes at
    // the end of the statement, so the text is on disk before the loader or a child process opens
    // it.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(tmp.path() / rel) << text;
    }
    // Changes the parsed tree and writes all of it back. Assigning to a key that is not there adds
    // it, which is how a case can plant an unknown field such as "maas".
    void Edit(const std::string& rel, const std::function<void(json&)>& edit) {
        json j = Read(rel);
        edit(j);
        Write(rel, j.dump(2));
    }

    TempFolder tmp;
};

TEST_F(ContentTest, TheShippedContentLoads) {
    const GameContent c = LoadGameContent(ContentFolder());
    EXPECT_GE(c.legs.records.size(), 49u);
    for (const LegRecording& r : c.legs.records)
        EXPECT_GE(r.worldPositions.size(), 2u);
    // The set drops repeats, so the comparison below asks for at least one level for each of 1, 2
    // and 3 players and for no other count, however many levels there are.
    std::set<int> counts;
    for (const LevelContent& l : c.levels)
        counts.insert(l.mapSettings.mapPlayerCount);
    EXPECT_EQ(counts, (std::set<int>{1, 2, 3})) << "a level for each player count";
    EXPECT_FALSE(c.cosmetics.bodyMaterials.empty());
    EXPECT_EQ(c.walker.bodyTag, "D-Walker");
    // Walkers' parts meet the course and everything else, never each other.
    EXPECT_EQ(c.walker.layer, c.physics.LayerNamed("Walker"));
    EXPECT_GT(c.walker.layer, 0);
    EXPECT_EQ(c.physics.ignore,
              (std::vector<std::pair<int, int>>{{c.walker.layer, c.walker.layer}}));
}

// The game reads a level's file when the level is played: loading reads none of them, a
// listed file that is not there stops the loading, and a damaged one is named when played.
TEST_F(ContentTest, LevelFilesReadWhenPlayed) {
    // Loaded before anything is damaged, with the levels included, as the reference for the later
    // comparisons.
    const GameContent all = LoadGameContent(tmp.path());
    // Cut off after the key, so it cannot parse. The next load must still succeed, which shows
    // that it did not read this file.
    Write("levels/meadow.json", "{ \"name\": ");
    const GameContent c = LoadGameContent(tmp.path(), true, LevelReading::WhenPlayed);
    EXPECT_TRUE(c.levels.empty());
    // Must hold before going on: the lines below index the second level. The count has to be known
    // even though no level has been read.
    ASSERT_EQ(LevelCount(c), all.levels.size());
    const LevelContent second = LoadLevel(c, 1);
    EXPECT_EQ(second.name, all.levels[1].name);
    EXPECT_EQ(second.botLegs.size(), all.levels[1].botLegs.size()) << "bot recordings looked up";
    // A try block instead of EXPECT_THROW, because the exception's file name is checked too. The
    // name starts with "content/" and not with the test folder's own path.
    try {
        (void)LoadLevel(c, 0);
        ADD_FAILURE() << "a damaged level file loads";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "content/levels/meadow.json");
    }
    // Indices start at 0, so the count itself is the first one past the end.
    EXPECT_THROW((void)LoadLevel(c, LevelCount(c)), ContentError);
    // Unlike the damaged file above, a missing one is caught by the load itself and does not wait
    // for the level to be played.
    std::filesystem::remove(tmp.path() / "levels/duel.json");
    EXPECT_THROW((void)LoadGameContent(tmp.path(), true, LevelReading::WhenPlayed), ContentError);
}

TEST_F(ContentTest, ABrokenFileIsNamedWithItsField) {
    // The file and field must match exactly, and the problem need only appear somewhere in the
    // message. An empty field means the fault belongs to the file as a whole.
    struct Case {
        const char* name;
        std::function<void(ContentTest&)> spoil;
        const char* file;
        const char* field;
        const char* problem;
    };
    const Case cases[] = {
        {"missing file",
         [](ContentTest& t) { std::filesystem::remove(t.tmp.path() / "walker.json"); },
         "content/walker.json", "", "missing"},
        {"not JSON", [](ContentTest& t) { t.Write("board.json", "{ \"rect\": "); },
         "content/board.json", "", "not valid JSON"},
        {"too many players",
         [](ContentTest& t) {
             t.Edit("levels/trio.json", [](json& j) { j["mapSettings"]["mapPlayerCount"] = 4; });
         },
         "content/levels/trio.json", "mapSettings.mapPlayerCount", "between 1 and 3"},
        {"negative mass",
         [](ContentTest& t) { t.Edit("walker.json", [](json& j) { j["mainBody"]["mass"] = -1; }); },
         "content/walker.json", "mainBody.mass", "greater than 0"},
        {"wrong type",
         [](ContentTest& t) { t.Edit("upgrade.json", [](json& j) { j["baseSpeed"] = "fast"; }); },
         "content/upgrade.json", "baseSpeed", "whole number"},
        {"misspelt field",
         [](ContentTest& t) { t.Edit("walker.json", [](json& j) { j["mainBody"]["maas"] = 2; }); },
         "content/walker.json", "mainBody.maas", "not a known field"},
        {"too few recordings",
         [](ContentTest& t) {
             t.Edit("legs/library.json", [](json& j) {
                 auto& r = j["records"];
                 // Leaves records 0 to 47, which is 48 and one short of the minimum.
                 r.erase(r.begin() + 48, r.end());
             });
         },
         "content/legs/library.json", "records", "at least 49"},
        {"a one-point recording",
         [](ContentTest& t) {
             t.Edit("legs/library.json", [](json& j) {
                 j["records"][3]["worldPositions"] = json::array({json::array({0, 0, 0})});
             });
         },
         "content/legs/library.json", "records[3].worldPositions", "at least two points"},
        {"a recording name used twice",
         [](ContentTest& t) {
             // Record 7 takes the name of record 2, and the error must point at the later of the
             // two.
             t.Edit("legs/library.json",
                    [](json& j) { j["records"][7]["name"] = j["records"][2]["name"]; });
         },
         "content/legs/library.json", "records[7].name", "earlier recording"},
        {"a bot recording the library lacks",
         [](ContentTest& t) {
             t.Edit("levels/trio.json", [](json& j) { j["botLegs"][5] = "nobody's stroke"; });
         },
         "content/levels/trio.json", "botLegs[5]", "names no recording"},
        {"too few bot recordings",
         [](ContentTest& t) {
             t.Edit("levels/duel.json", [](json& j) {
                 auto& r = j["botLegs"];
                 r.erase(r.begin() + 48, r.end());
             });
         },
         "content/levels/duel.json", "botLegs", "at least 49"},
        {"a skin id used twice",
         [](ContentTest& t) {
             t.Edit("items.json",
                    [](json& j) { j["items"][1]["itemId"] = j["items"][0]["itemId"]; });
         },
         "content/items.json", "items[1].itemId", "earlier item"},
        {"no bot colours",
         [](ContentTest& t) {
             t.Edit("cosmetics.json", [](json& j) { j["bodyMaterials"] = json::array(); });
         },
         "content/cosmetics.json", "bodyMaterials", "at least one"},
        {"an unknown course piece",
         [](ContentTest& t) {
             t.Edit("levels/duel.json", [](json& j) {
                 j["coursePieces"] = json::parse(R"([{"kind": "trampoline"}])");
             });
         },
         "content/levels/duel.json", "coursePieces[0].kind", "no known course piece"},
        {"a level the list names but nobody wrote",
         [](ContentTest& t) {
             // The list itself is well formed here, so the error names the level file that is not
             // there and not scenes.json.
             t.Edit("scenes.json", [](json& j) { j["levels"].push_back("levels/nowhere.json"); });
         },
         "content/levels/nowhere.json", "", "missing"},
        {"a spawn below the bottom line",
         [](ContentTest& t) {
             t.Edit("levels/meadow.json", [](json& j) { j["player2SpawnPos"][1] = -20; });
         },
         "content/levels/meadow.json", "player2SpawnPos[1]", "above"},
        {"a layer named twice",
         [](ContentTest& t) {
             // The new name must land at index 2 for the expected field to match, so this case
             // counts on the shipped list holding exactly two layers.
             t.Edit("physics.json", [](json& j) { j["layers"].push_back("Walker"); });
         },
         "content/physics.json", "layers[2]", "second time"},
        {"a pair that names no layer",
         [](ContentTest& t) {
             t.Edit("physics.json", [](json& j) { j["ignore"][0][1] = "Walkers"; });
         },
         "content/physics.json", "ignore[0][1]", "must name one of the layers"},
        {"a walker on no layer",
         [](ContentTest& t) { t.Edit("physics.json", [](json& j) { j["walkerLayer"] = 1; }); },
         "content/physics.json", "walkerLayer", "must name one of the layers"},
        {"a board past the screen",
         [](ContentTest& t) { t.Edit("board.json", [](json& j) { j["rect"]["width"] = 530; }); },
         "content/board.json", "rect.width", "right edge"},
        {"a number past a double",
         [](ContentTest& t) { t.Write("walker.json", R"({"legs": {"mass": 1e400}})"); },
         "content/walker.json", "", "number overflow"},
        {"a number past a double in the layers",
         [](ContentTest& t) { t.Write("physics.json", R"({"layers": ["a"], "x": -1e999})"); },
         "content/physics.json", "", "number overflow"},
        {"lists nested without end",
         [](ContentTest& t) {
             // The brackets balance, so only the depth is wrong: 100000 levels against a limit of
             // 64.
             t.Write("board.json", std::string(100000, '[') + std::string(100000, ']'));
         },
         "content/board.json", "", "deeper than 64 levels"},
        {"a level outside the content folder",
         [](ContentTest& t) {
             // A path that leaves the folder is the list's fault, so the error names scenes.json
             // and the entry, where a level that is merely missing is reported under its own file
             // name.
             t.Edit("scenes.json", [](json& j) { j["levels"][0] = "../../outside.json"; });
         },
         "content/scenes.json", "levels[0]", "inside the content folder"},
        {"a level by an absolute path",
         [](ContentTest& t) {
             // Joining an absolute path to a folder with std::filesystem discards the folder, so
             // this has to be refused by its form.
             t.Edit("scenes.json", [](json& j) { j["levels"][0] = "/etc/hosts"; });
         },
         "content/scenes.json", "levels[0]", "inside the content folder"},
        {"an icon outside the content folder",
         [](ContentTest& t) {
             // Goes down one folder and up two, ending one above the content folder. It does not
             // begin with "..", so a look at the start of the path alone would let it through.
             t.Edit("items.json", [](json& j) { j["items"][0]["itemIcon"] = "icons/../../x.png"; });
         },
         "content/items.json", "items[0].itemIcon", "inside the content folder"},
        {"a burst whose least speed is above its most",
         [](ContentTest& t) {
             // Either number could stand alone; it is their order that is wrong, so the field
             // named is the pair and not one of its elements.
             t.Edit("effects.json", [](json& j) { j["coinSparkle"]["speed"] = {4.0, 2.0}; });
         },
         "content/effects.json", "coinSparkle.speed", "least above its most"},
        {"confetti of no particles",
         [](ContentTest& t) {
             t.Edit("effects.json", [](json& j) { j["winConfetti"][2]["count"] = 0; });
         },
         "content/effects.json", "winConfetti[2].count", "between 1 and 1000"},
        {"a colour past full",
         [](ContentTest& t) {
             t.Edit("effects.json", [](json& j) { j["dust"]["colorA"][3] = 1.5; });
         },
         "content/effects.json", "dust.colorA[3]", "between 0 and 1"},
        {"a count on the dust, which takes it from the kicks",
         [](ContentTest& t) { t.Edit("effects.json", [](json& j) { j["dust"]["count"] = 5; }); },
         "content/effects.json", "dust.count", "not a known field"},
#ifndef __EMSCRIPTEN__  // node's file system makes no FIFOs
        {"a FIFO for a content file",
         [](ContentTest& t) {
             // The old file goes first because mkfifo fails on an existing path. Opening a FIFO to
             // read waits until something opens it to write, so a loader that did not check the
             // file's type beforehand would hang here.
             std::filesystem::remove(t.tmp / "pools.json");
             ::mkfifo((t.tmp / "pools.json").c_str(), 0644);
         },
         "content/pools.json", "", "not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.spoil(*this);
        try {
            LoadGameContent(tmp.path());
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_EQ(e.field(), c.field);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
        }
    }
}

#ifdef INKSTRIDE_SIM
// Runs a shell command to its end: what it printed and its wait status (-1 if it could not
// start, which no exit code matches).
struct CommandResult {
    std::string out;
    // This is the raw status from pclose, to be taken apart with WIFEXITED and WEXITSTATUS.
    // Comparing it with 0 directly also works, since 0 means a normal exit with code 0.
    int status = -1;
};
// Only standard output comes through the pipe; callers add 2>&1 when they want the error text as
// well.
CommandResult RunCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    // Reads to the end of the output before pclose, so the child is not cut off while still
    // writing. A line longer than the buffer arrives in pieces and is joined again.
    while (std::fgets(buf, sizeof buf, p))
        r.out += buf;
    r.status = ::pclose(p);
    return r;
}

TEST_F(ContentTest, TheSimulatorStopsWithOneLineAndExitCodeTwo) {
    const struct {
        std::function<void(ContentTest&)> spoil;
        const char* line;
    } cases[] = {
        {[](ContentTest& t) { t.Edit("walker.json", [](json& j) { j["legs"]["mass"] = 0; }); },
         "inkstride-sim: content/walker.json: legs.mass: must be greater than 0 (is 0)\n"},
        {[](ContentTest& t) { t.Write("walker.json", R"({"legs": {"mass": 1e400}})"); },
         "inkstride-sim: content/walker.json: is not valid JSON (number overflow parsing "
         "'1e400')\n"},
        {[](ContentTest& t) {
             // Nested objects this time, where the loader test nests lists. The text is valid JSON
             // apart from its depth.
             std::string deep;
             for (int i = 0; i < 100000; ++i)
                 deep += "{\"a\": ";
             t.Write("walker.json", deep + "1" + std::string(100000, '}'));
         },
         "inkstride-sim: content/walker.json: nests lists and objects deeper than 64 levels\n"},
    };
    for (const auto& c : cases) {
        Fresh();
        c.spoil(*this);
        const std::string cmd =
            std::string(INKSTRIDE_SIM) + " --no-bots --content " + tmp.path().string() + " 2>&1";
        const CommandResult r = RunCommand(cmd);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.line;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << c.line;
        // Compares the whole output, so a second line or a stray warning fails the test too.
        EXPECT_EQ(r.out, c.line);
    }
}

TEST_F(ContentTest, TheSimulatorRefusesAbsurdStrokesWithOneLine) {
    // The values fail at different stages: 1e400 does not fit a double and is refused by the
    // parser, while 1e300, 1e30 and -3e38 parse and must be stopped by the range checks.
    const struct {
        const char* stroke;
        const char* line;
    } cases[] = {
        {R"({"boardPath": [[100, 100, 0], [200, 150, 1e300]]})",
         "boardPath[1][2]: must be between 0 and 600 (is 1e+300)"},
        {R"({"boardPath": [[100, 100, 0.5], [200, 150, 0.2]]})",
         "boardPath[1][2]: must not be earlier than the point before"},
        {R"({"boardPath": [[1e30, 100, 0], [200, 150, 1]]})",
         "boardPath[0][0]: must be between -100000 and 100000 (is 1e+30)"},
        {R"({"worldPositions": [[0, 0, 0], [1, 1e400, 0]]})", "number overflow"},
        {R"({"worldPositions": [[0, 0, 0], [-3e38, 1, 0]]})",
         "worldPositions[1][0]: must be between -10000 and 10000"},
    };
    for (const auto& c : cases) {
        Write("stroke.json", c.stroke);
        // A stroke that loops for ever is cut off by the timeout and fails the test.
        const std::string cmd = "timeout 60 " + std::string(INKSTRIDE_SIM) +
                                " --no-bots --stroke " + (tmp / "stroke.json").string() + " 2>&1";
        const CommandResult r = RunCommand(cmd);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.stroke;
        // When timeout cuts a run off it exits with 124, so a hang fails here instead of passing
        // for a refusal.
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << c.stroke << "\n" << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

// Stream buffer iterators keep every space and line end, which the exact comparison of generated
// courses needs. A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Generated courses: the same request writes the same file, the game loads it, it keeps the
// fairness rules, and the rule check finds a course spoilt by hand.
TEST_F(ContentTest, TheGeneratorLaysOutFairCoursesTheGameLoads) {
    const std::string sim =
        "timeout 60 " + std::string(INKSTRIDE_SIM) + " --content " + ContentFolder().string();
    const struct {
        int seed;
        double difficulty;
        int walkers;
    } cases[] = {{1, 0.0, 1}, {2, 0.35, 3}, {3, 0.6, 2}, {4, 0.9, 3}, {5, 1.0, 3}};
    bool bridged = false;
    int narrowedBridges = 0;
    for (const auto& c : cases) {
        const std::string args = " --generate --seed " + std::to_string(c.seed) + " --difficulty " +
                                 std::to_string(c.difficulty) + " --walkers " +
                                 std::to_string(c.walkers);
        SCOPED_TRACE(args);
        const std::filesystem::path file = tmp / ("course-" + std::to_string(c.seed) + ".json");
        ASSERT_EQ(RunCommand(sim + args + " --out " + file.string() + " 2>&1").status, 0);
        // Without --out the course is printed instead. Since 2>&1 folds in the error stream, any
        // extra message would break the match as well.
        EXPECT_EQ(RunCommand(sim + args + " 2>&1").out, ReadText(file)) << "the same every time";
        const LevelContent level = LoadLevelFile(file);
        EXPECT_EQ(level.mapSettings.mapPlayerCount, c.walkers);
        EXPECT_FALSE(level.mood.empty());
        EXPECT_GE(level.mapSettings.mapEnd, 50.0f) << "long enough for a 15 s race";
        const auto finish = std::find_if(level.coursePieces.begin(), level.coursePieces.end(),
                                         [](const auto& p) { return p.kind == "finishLine"; });
        ASSERT_NE(finish, level.coursePieces.end());
        EXPECT_FLOAT_EQ(finish->start.x, level.mapSettings.mapEnd);
        const CommandResult check = RunCommand(sim + " --check-level " + file.string() + " 2>&1");
        EXPECT_EQ(check.status, 0) << check.out;

        // Spoilt: the pieces that bridge its gaps taken away, or a coin lifted out of reach.
        json spoilt = json::parse(ReadText(file));
        json kept = json::array();
        for (const json& p : spoilt["coursePieces"])
            if (p["kind"] != "hoveringPlatform" && p["kind"] != "rotatingPlatform")
                kept.push_back(p);
        // True only if the ground is in several stretches and at least one platform was really
        // taken out; otherwise no gap has been opened.
        const bool hadGaps =
            spoilt["ground"].size() > 1 && kept.size() < spoilt["coursePieces"].size();
        spoilt["coursePieces"] = kept;
        for (json& p : spoilt["coursePieces"])
            if (p["kind"] == "coin") {
                // Only the first coin is raised, which is enough for the "is off the path" message
                // expected from every course.
                p["position"][1] = 9.0;
                break;
            }
        Write("spoilt.json", spoilt.dump(2));
        const CommandResult bad =
            RunCommand(sim + " --check-level " + (tmp / "spoilt.json").string() + " 2>&1");
        EXPECT_EQ(WEXITSTATUS(bad.status), 1);
        EXPECT_NE(bad.out.find("is off the path"), std::string::npos) << bad.out;
        // One course that shows this is enough, so the flag is kept across the loop and checked
        // after it.
        if (hadGaps && bad.out.find("a gap wider than") != std::string::npos) bridged = true;

        // Bridge platforms narrowed to leave slots of 0.4 between them, which hold the hooked
        // tips of legs: the check names each slot.
        json narrowed = json::parse(ReadText(file));
        bool bridge = false;
        // rfind with position 0 tests whether the name starts with "bridge", and pieces without a
        // name count as an empty one.
        for (json& p : narrowed["coursePieces"])
            if (p.value("name", "").rfind("bridge", 0) == 0) {
                // A width of 3.6 and a slot of 0.40 add up to 4.0, so the expected message relies
                // on bridge platforms whose centres are 4.0 apart.
                p["parts"][0]["shape"]["size"][0] = 3.6;
                bridge = true;
            }
        // An easy course may have no bridge; the count after the loop makes sure that enough of
        // them did.
        if (!bridge) continue;
        ++narrowedBridges;
        Write("narrowed.json", narrowed.dump(2));
        const CommandResult slots =
            RunCommand(sim + " --check-level " + (tmp / "narrowed.json").string() + " 2>&1");
        EXPECT_EQ(WEXITSTATUS(slots.status), 1) << slots.out;
        EXPECT_NE(slots.out.find("a slot of 0.40"), std::string::npos) << slots.out;
    }
    EXPECT_TRUE(bridged) << "no course had a bridged gap whose bridge the check missed";
    EXPECT_GE(narrowedBridges, 2) << "too few courses with a bridge to narrow";
}

// A run of a sweep replayed on its own (--human-stroke) must be the same race: the same stroke
// as the sweep records it, the same seed, the same time.
TEST_F(ContentTest, TheSimulatorReplaysASweepsRunExactly) {
    Write("strokes.json", R"([
        {"subject": "t", "speed": "slow", "gesture": "v", "rep": 1,
         "points": [[40, 60, 0], [80, 200, 200], [120, 60, 400]]},
        {"subject": "t", "speed": "fast", "gesture": "loop", "rep": 1,
         "points": [[60, 100, 0], [140, 60, 50], [180, 140, 100], [100, 220, 150],
                    [60, 160, 200], [120, 100, 250]]}])");
    const std::string sim = "timeout 120 " + std::string(INKSTRIDE_SIM) + " --content " +
                            ContentFolder().string() + " --playability " +
                            (tmp / "strokes.json").string() + " --levels 2 ";
    // Uses EXPECT because a fatal ASSERT returns without a value, which a lambda returning a
    // string does not allow.
    auto output = [](const std::string& cmd) {
        const CommandResult r = RunCommand(cmd);
        EXPECT_EQ(r.status, 0) << cmd << "\n" << r.out;
        return r.out;
    };
    // The workers end without running the exit handlers: the sweep leaves no race folder behind.
    const std::filesystem::path scratch = tmp / "scratch";
    // The folder must exist before TMPDIR points to it. The run table is written outside it, so
    // anything found in it afterwards was left by the sweep.
    std::filesystem::create_directories(scratch);
    output("TMPDIR=" + scratch.string() + " " + sim + "--jobs 2 --runs " +
           (tmp / "runs.tsv").string() + " >/dev/null 2>&1");
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
    std::ifstream runs(tmp / "runs.tsv");
    std::string line;
    std::getline(runs, line);  // the header
    int replayed = 0;
    while (std::getline(runs, line)) {
        // level, stroke, gesture, mode (0 alone, 1 against the bots), finished, raceSeconds, ...
        std::istringstream cells(line);
        int level = 0, stroke = 0, mode = 0, finished = 0;
        std::string gesture;
        double seconds = 0.0;
        // Splits on white space and leaves the columns after the seconds unread.
        cells >> level >> stroke >> gesture >> mode >> finished >> seconds;
        SCOPED_TRACE(line);
        // The error stream is dropped so that only JSON reaches the parser. The seed must be the
        // one the sweep gave this stroke, for example 2 for stroke 1.
        const json race = json::parse(output(
            sim + "--level 2 --time-limit 60 --human-stroke " + std::to_string(stroke) +
            (mode == 0 ? " --no-bots" : " --seed " + std::to_string(1 + stroke)) + " 2>/dev/null"));
        EXPECT_NEAR(race["raceSeconds"].get<double>(), seconds, 1e-3);
        // The table's finished column means a win: a race completed behind a bot has 0 there, so
        // the replay must both finish and place first to match a 1.
        EXPECT_EQ(race["placing"].get<int>() == 1 && race["finished"].get<bool>(), finished == 1);
        ++replayed;
    }
    // Also catches an empty table, with which the loop above would check nothing.
    EXPECT_EQ(replayed, 4);  // two strokes, alone and against the bots

    // One gesture's strokes, against the bots only: the loop's race with the bots and no other.
    output(sim + "--jobs 1 --gesture loop --only-against-bots --runs " +
           (tmp / "loop.tsv").string() + " >/dev/null 2>&1");
    std::ifstream loop(tmp / "loop.tsv");
    std::vector<std::string> lines;
    while (std::getline(loop, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);  // the header and one race
    std::istringstream cells(lines[1]);
    int level = 0, stroke = 0, mode = 0;
    std::string gesture;
    cells >> level >> stroke >> gesture >> mode;
    EXPECT_EQ(gesture, "loop");
    EXPECT_EQ(mode, 1);
    // No stroke in the file has the gesture "circle", and the second pair of options contradict
    // each other. The program's own prefix in the output shows that it refused them itself, not
    // that the shell failed to start it.
    for (const char* bad : {"--gesture circle", "--only-against-bots --no-bots"}) {
        const CommandResult r = RunCommand(sim + bad + " 2>&1");
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_NE(r.out.find("inkstride-sim: "), std::string::npos) << r.out;
    }
}
#endif

}  // namespace
