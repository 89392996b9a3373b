// inkstride-sim: plays levels headless as fast as the machine allows, for level
// and bot design, and rebuilds the leg library.
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/sim/CourseGenerator.h"
#include "app/sim/LibraryMaker.h"
#include "app/sim/Playability.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/content/BotLegs.h"
#include "game/content/ContentLoader.h"
#include "game/content/HumanStrokes.h"
#include "game/data/UpgradeConfig.h"
#include "game/level/HeadlessRace.h"
#include "game/level/RaceHashes.h"
#include "game/level/StrokeRecorder.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

namespace {

// main prints this whole text to stdout for --help. Parse does not read it, so a new option needs
// a branch there and a line here, and the defaults quoted here have to be kept in step by hand
// with Options and PlayabilityOptions.
constexpr const char* kUsage =
    "Usage: inkstride-sim [options]\n"
    "\n"
    "Plays a level headless and prints what happened as JSON.\n"
    "\n"
    "The player's stroke (one of):\n"
    "  --leg N              recording N of the leg library (default 0)\n"
    "  --stroke FILE        a JSON file with \"worldPositions\": [[x, y, z], ...] (world points "
    "as\n"
    "                       the board hands them over) or \"boardPath\": [[x, y, t], ...] (the\n"
    "                       finger's screen pixels and seconds, recorded as the board does)\n"
    "  --human-stroke N     stroke N (from 0) of the --playability file, recorded as the\n"
    "                       sweep records it (at its --scale): replays one run of a sweep\n"
    "  --redraw-when-stuck  the player draws the same stroke again whenever the walker is\n"
    "                       flagged stuck (new legs come with the stuck kick)\n"
    "Race:\n"
    "  --level N            scene index of the level (default 1)\n"
    "  --level-file FILE    play this level file as scene --level instead\n"
    "  --no-bots            race the player's walker alone\n"
    "  --seed N             seed of the random source (default 1)\n"
    "  --time-limit S       give up after S race seconds (default 120)\n"
    "  --speed-slider P     the player's speed bonus in percent (default 0)\n"
    "  --stability-slider P the player's stability bonus in percent (default 0)\n"
    "Library:\n"
    "  --rank-library       play every recording alone on the level; list them by finish time\n"
    "  --make-library FILE  turn the human strokes in FILE into candidate recordings, play each\n"
    "                       alone on the level and write those that finish to --out\n"
    "  --out FILE           where --make-library writes (default content/legs/library.json)\n"
    "Playability (every human stroke of a file, alone and against the bots, per level):\n"
    "  --playability FILE   the stroke log (../shared/strokes/human-unistrokes.json)\n"
    "  --levels 1,2,...     only these levels (default all)\n"
    "  --scale S            the drawings' size on the board in times their recorded size\n"
    "  --widen W            the drawings stretched across W times before they are fitted\n"
    "                       to the board (a player who draws wider)\n"
    "  --sample N           N strokes spread over the file instead of all\n"
    "  --jobs N             worker processes (default the cores, at most 8)\n"
    "  --lanes              also race every stroke alone in each bot lane\n"
    "  --only-against-bots  race against the bots only (no races alone): first places\n"
    "  --gesture NAME       only the strokes of this gesture (before --sample)\n"
    "  --json               print JSON instead of tables\n"
    "  --runs FILE          also write every run, one tab-separated line each, to FILE\n"
    "Results table:\n"
    "  --race-hashes FILE   play the race hash cases on every level and write the table of\n"
    "                       their hashes to FILE (renews tests/game/fixtures/race_hashes.json)\n"
    "Course generator:\n"
    "  --generate           lay out a course from --seed and --difficulty and write it as a\n"
    "                       level file to --out (default: print it)\n"
    "  --difficulty D       0 (one easy piece) to 1 (a long run of the hardest; default 0.5)\n"
    "  --walkers N          1 (alone) to 3 (default 3)\n"
    "  --name TEXT          the level's name (default \"Course SEED\")\n"
    "  --mood NAME          its scenery mood: meadow, autumn, dusk, snow or desert\n"
    "                       (default drawn from the seed)\n"
    "  With --playability, --level-file races the sweep on that file alone.\n"
    "  --check-level FILE   check a level file against the generator's fairness rules: prints\n"
    "                       each broken rule, exit code 1 if there is one\n"
    "Other:\n"
    "  --trace S            print every walker's body position every S game seconds to stderr\n"
    "  --content DIR        the content folder (default: $INKSTRIDE_CONTENT_DIR, else the\n"
    "                       installed or the build tree's content)\n"
    "  --help               this help\n";

// Thrown for a command line that cannot be carried out, by Parse and its helpers and also by Run
// once the content shows a number to be out of range. The text needs neither the program's name
// nor a pointer to --help: main adds both and exits with code 2. It does not derive from
// std::exception, so it needs a catch clause of its own.
struct UsageError {
    std::string text;
};

// The command line after Parse, with the defaults for whatever was not given. An empty string
// stands for an option left out, and Run picks the job to do from these fields in a fixed order,
// so several job options together do not clash: the first one Run tests wins.
struct Options {
    // Counted from 1, so the content's vector is read at level - 1. With a level file it is still
    // handed to the race as the scene index.
    int level = 1;
    std::string levelFile;
    int leg = 0;
    // Read when humanStroke is negative; without either of them the library recording `leg` is the
    // player's stroke.
    std::string strokeFile;
    // With --playability FILE: replay stroke N of that file, recorded as the sweep records it.
    int humanStroke = -1;
    // The player draws the same stroke again each time the walker is flagged stuck.
    bool redrawWhenStuck = false;
    // Obeyed by the single race and the playability sweep. PlaySolo, behind --rank-library and
    // --make-library, turns the bots off whatever this says.
    bool bots = true;
    std::uint64_t seed = 1;
    double timeLimit = 120.0;
    float speedSlider = 0.0f;
    float stabilitySlider = 0.0f;
    bool rank = false;
    std::string makeLibrary;
    std::string raceHashes;
    // Empty has two meanings: --generate then prints to stdout, while --make-library writes
    // legs/library.json under the loaded content's folder.
    std::string out;
    std::string content;
    // Game seconds between trace lines; 0 turns tracing off. Parse takes nothing below 0.01, so 0
    // can come from this default alone.
    double trace = 0.0;
    // Tells a given limit from the default. The sweep has its own default of 60 seconds, which the
    // 120 above would replace if Run copied timeLimit without asking.
    bool timeLimitSet = false;
    // Holds the sweep's own options while parsing. Seed, bots and sliders are parsed into the
    // fields above and copied over by Run, so their defaults in PlayabilityOptions have no effect
    // from here. A single --human-stroke race also reads strokesFile, widen and scale from it.
    PlayabilityOptions playability;
    bool playabilitySet = false;
    bool generate = false;
    std::string checkLevel;
    double difficulty = 0.5;
    int walkers = 3;
    std::string name;
    std::string mood;
};

// Splits at the commas and reads each item as a whole number from 1 up: "3,1,3" gives {3, 1, 3},
// with order and duplicates kept. `name` is the option's name, for the message. Whether such a
// level exists is not checked here.
std::vector<int> LevelList(std::string_view name, std::string_view text) {
    std::vector<int> out;
    std::size_t start = 0;
    // The test is <= so that an empty item at the end is seen too: for "1," the second round
    // starts at 2, the text's size, finds an empty item and throws. After the last item, start
    // becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item(text.substr(start, comma - start));
        int v = 0;
        auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        // from_chars stops at the first character it cannot use and still reports success, so the
        // end pointer has to be compared: "2x" would otherwise pass as 2. A number too large for
        // int comes back as an error code.
        if (item.empty() || ec != std::errc() || ptr != item.data() + item.size() || v < 1)
            throw UsageError{
                fmt::format("{} wants level numbers separated by commas, not '{}'", name, text)};
        out.push_back(v);
        start = comma + 1;
    }
    return out;
}

// Reads the whole of `text` as one number between lo and hi, both included, or throws a UsageError
// that names the option and the range: "4" for --walkers gives "--walkers wants a number from 1 to
// 3, not '4'". The caller names T, which also fixes the type of the bounds.
template <typename T>
T Number(std::string_view name, const char* text, T lo, T hi) {
    T v{};
    const char* end = text + std::char_traits<char>::length(text);
#if defined(__cpp_lib_to_chars)
    auto [ptr, ec] = std::from_chars(text, end, v);
#else
    // This standard library reads no floats with from_chars; strtod does, held to what
    // from_chars takes: digits, a point, a minus in front or a sign after the exponent.
    const char* ptr = end;
    std::errc ec{};
    // Integers go through from_chars in both builds; the branch has to be chosen at compile time,
    // since the from_chars call below would not build for a floating type on such a library.
    if constexpr (std::is_floating_point_v<T>) {
        // strtod sets errno on a range error but does not clear it on success, so a value left by
        // an earlier call would look like an error of this one.
        errno = 0;
        char* stop = nullptr;
        v = static_cast<T>(std::strtod(text, &stop));
        ptr = stop;
        const std::string_view chars(text);
        // strtod takes more than from_chars does: leading blanks, a leading plus, hexadecimal,
        // "inf" and "nan". The character list and the test for '+' refuse these, so an option
        // means the same in either build. When nothing could be read, stop equals text.
        if (errno == ERANGE || stop == text || chars.starts_with('+') ||
            chars.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
            ec = std::errc::invalid_argument;
    } else {
        const auto r = std::from_chars(text, end, v);
        ptr = r.ptr;
        ec = r.ec;
    }
#endif
    // A float parsed from "nan" passes both comparisons: it is refused on its own.
    bool finite = true;
    if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(v);
    // ptr short of end means characters were left over, as in "12abc". Empty text fails through
    // ec.
    if (ec != std::errc() || ptr != end || !finite || v < lo || v > hi)
        throw UsageError{
            fmt::format("{} wants a number from {} to {}, not '{}'", name, lo, hi, text)};
    return v;
}

// Walks the arguments once from left to right; an option given twice keeps its last value. Numbers
// are checked against fixed ranges here, while limits that depend on the content or on a file are
// left to Run. `help` is set but does not stop the walk, so a bad option after --help is still
// reported as an error.
Options Parse(int argc, char** argv, bool& help) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Hands over the next argument and moves i onto it, so that the loop's own ++i steps past
        // it. Call it once for each option that takes a value. The argument is taken as it stands,
        // even when it begins with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) throw UsageError{std::string(a) + " needs a value"};
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--level") {
            o.level = Number<int>(a, value(), 1, 1000);
        } else if (a == "--level-file") {
            o.levelFile = value();
        } else if (a == "--leg") {
            o.leg = Number<int>(a, value(), 0, 1000000);
        } else if (a == "--stroke") {
            o.strokeFile = value();
        } else if (a == "--redraw-when-stuck") {
            o.redrawWhenStuck = true;
        } else if (a == "--human-stroke") {
            // The lower bound of 0 keeps -1 free to mean that the option was not given.
            o.humanStroke = Number<int>(a, value(), 0, 1000000);
        } else if (a == "--check-level") {
            o.checkLevel = value();
        } else if (a == "--generate") {
            o.generate = true;
        } else if (a == "--difficulty") {
            o.difficulty = Number<double>(a, value(), 0.0, 1.0);
        } else if (a == "--walkers") {
            o.walkers = Number<int>(a, value(), 1, 3);
        } else if (a == "--name") {
            o.name = value();
        } else if (a == "--mood") {
            o.mood = value();
        } else if (a == "--no-bots") {
            o.bots = false;
        } else if (a == "--seed") {
            // The bounds span all 64-bit values, so the range test refuses nothing here; a minus
            // sign is already refused by from_chars for an unsigned type.
            o.seed = Number<std::uint64_t>(a, value(), 0, ~std::uint64_t{0});
        } else if (a == "--time-limit") {
            o.timeLimit = Number<double>(a, value(), 0.1, 36000.0);
            o.timeLimitSet = true;
        } else if (a == "--speed-slider") {
            o.speedSlider = Number<float>(a, value(), 0.0f, 1000.0f);
        } else if (a == "--stability-slider") {
            o.stabilitySlider = Number<float>(a, value(), 0.0f, 1000.0f);
        } else if (a == "--rank-library") {
            o.rank = true;
        } else if (a == "--make-library") {
            o.makeLibrary = value();
        } else if (a == "--race-hashes") {
            o.raceHashes = value();
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--playability") {
            o.playability.strokesFile = value();
            // Kept apart from the path because the file serves two jobs: the sweep, or the single
            // race of --human-stroke, which insists on this flag.
            o.playabilitySet = true;
        } else if (a == "--levels") {
            o.playability.levels = LevelList(a, value());
        } else if (a == "--scale") {
            o.playability.scale = Number<float>(a, value(), 0.1f, 20.0f);
        } else if (a == "--widen") {
            o.playability.widen = Number<float>(a, value(), 0.1f, 10.0f);
        } else if (a == "--sample") {
            // Starts at 1: 0 means every stroke in PlayabilityOptions and is reached by leaving
            // the option out. --jobs below works the same way, with 0 for the machine's cores.
            o.playability.sample = Number<int>(a, value(), 1, 1000000);
        } else if (a == "--jobs") {
            o.playability.jobs = Number<int>(a, value(), 1, 64);
        } else if (a == "--lanes") {
            o.playability.lanes = true;
        } else if (a == "--only-against-bots") {
            o.playability.alone = false;
        } else if (a == "--gesture") {
            o.playability.gesture = value();
        } else if (a == "--runs") {
            o.playability.runsFile = value();
        } else if (a == "--json") {
            o.playability.json = true;
        } else if (a == "--failures") {
            o.playability.listFailures = true;
        } else if (a == "--trace") {
            o.trace = Number<double>(a, value(), 0.01, 3600.0);
        } else if (a == "--content") {
            o.content = value();
        } else {
            throw UsageError{"unknown option '" + std::string(a) + "'"};
        }
    }
    return o;
}

// The player's stroke from a file: world points, or a finger path recorded as the board does.
std::vector<glm::vec3> ReadStroke(const std::string& file, const GameContent& content,
                                  float mainCameraZ) {
    const std::string text = ReadContentFile(file, file);
    const nlohmann::json doc = ParseContentJson(text, file);
    if (!doc.is_object()) throw ContentError(file, "", "must hold a JSON object");
    // World points stay near the course; finger positions on a screen; times within the
    // longest stroke a recording plays, in order.
    constexpr double kWorldLimit = 1.0e4, kPixelLimit = 1.0e5;
    // Reads doc[key] as a list of points with `width` numbers each and throws a ContentError
    // naming the exact place, such as boardPath[3][1]. The caller must have checked that the key
    // exists: doc is const, and operator[] on a const JSON object has no defined result for a
    // missing key.
    auto points = [&](const char* key, std::size_t width) {
        std::vector<glm::vec3> out;
        const auto& list = doc[key];
        if (!list.is_array()) throw ContentError(file, key, "must be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            if (!p.is_array() || p.size() != width)
                throw ContentError(file, fmt::format("{}[{}]", key, i),
                                   fmt::format("must be a list of {} numbers", width));
            // Three numbers fill x, y and z. For "boardPath" these are screen x, screen y and the
            // time in seconds, so z holds a time and not a position.
            glm::vec3 v(0.0f);
            for (std::size_t k = 0; k < width; ++k) {
                const std::string where = fmt::format("{}[{}][{}]", key, i, k);
                if (!p[k].is_number()) throw ContentError(file, where, "must be a number");
                const double d = p[k].get<double>();
                // The key decides the limits: the third number of a board point is a time from 0
                // to StrokeRecorder::kMaxSeconds, its first two lie within 1e5 either way, and
                // each world coordinate lies within 1e4 either way.
                const bool board = std::string_view(key) == "boardPath";
                const bool time = board && k == 2;
                const double lo = time ? 0.0 : board ? -kPixelLimit : -kWorldLimit;
                const double hi = time ? StrokeRecorder::kMaxSeconds : -lo;
                if (!std::isfinite(d) || d < lo || d > hi)
                    throw ContentError(file, where,
                                       fmt::format("must be between {} and {} (is {})", lo, hi, d));
                if (time && !out.empty() && d < out.back().z)
                    throw ContentError(file, where, "must not be earlier than the point before");
                v[static_cast<int>(k)] = static_cast<float>(d);
            }
            out.push_back(v);
        }
        return out;
    };
    std::vector<glm::vec3> stroke;
    // World points are used as they are and take precedence when the file has both keys; a board
    // path first goes through the recorder with the camera depth the caller gives.
    if (doc.contains("worldPositions")) {
        stroke = points("worldPositions", 3);
    } else if (doc.contains("boardPath")) {
        const StrokeRecorder recorder(content.board, mainCameraZ);
        stroke = recorder.Record(points("boardPath", 3));
    } else {
        throw ContentError(file, "", "names neither \"worldPositions\" nor \"boardPath\"");
    }
    // Counted after recording, so it judges the points the legs are made from and not those in the
    // file.
    if (stroke.size() < 2)
        throw ContentError(file, "",
                           fmt::format("gives {} point(s); legs need two", stroke.size()));
    return stroke;
}

// Run adds the level, the seed and the stroke to the object this returns. nlohmann::json sorts its
// keys by name, so the order of the assignments does not show in the output.
nlohmann::json ToJson(const HeadlessRaceResult& r) {
    nlohmann::json j;
    j["finished"] = r.finished;
    j["raceSeconds"] = r.raceSeconds;
    j["placing"] = r.placing;
    j["placementText"] = r.placementText;
    j["timeScale"] = r.timeScale;
    nlohmann::json walkers = nlohmann::json::array();
    for (const WalkerRaceResult& w : r.walkers)
        walkers.push_back({{"slot", w.slot},
                           {"tag", w.tag},
                           {"finalX", w.finalX},
                           {"falls", w.falls},
                           {"recoveries", w.recoveries},
                           {"stuck", w.stuck},
                           {"stuckFlags", w.stuckFlags},
                           {"legChanges", w.legChanges}});
    j["walkers"] = walkers;
    j["frames"] = r.frames;
    j["gameSeconds"] = r.gameSeconds;
    j["wallSeconds"] = r.wallSeconds;
    j["speedup"] = r.speedup;
    // Written as a string of hex digits padded to 16, so 255 becomes 00000000000000ff. As a JSON
    // number, a large 64-bit value would be rounded by readers that keep numbers as doubles, which
    // are exact only up to 2^53.
    j["hash"] = fmt::format("{:016x}", r.hash);
    return j;
}

// Prints the game clock, the level's state and one bracket for each walker present: position, the
// body's angles and the z angle of the right leg mount. Without a level the line holds just the
// time.
void TraceLine(HeadlessRace& race) {
    std::string line = fmt::format("t={:7.2f}", race.world().clock().time);
    if (LevelManager* lm = race.level()) {
        line += fmt::format(" state={}", static_cast<int>(lm->gameState));
        for (const engine::Ref<DWalker>* slot : {&lm->player1, &lm->player2, &lm->player3}) {
            const DWalker* w = slot->Get();
            // An empty slot or a walker without a body is left out, so the second bracket need not
            // belong to the second slot.
            if (!w || !w->mainBody) continue;
            const glm::vec3 p = w->mainBody->position();
            const glm::vec3 e = w->legMountRight ? w->legMountRight->eulerAngles() : glm::vec3(0);
            const glm::vec3 b = w->mainBody->eulerAngles();
            line += fmt::format(
                "  [{:6.2f} {:5.2f} {:5.2f} body {:4.0f} {:4.0f} {:4.0f} mount {:4.0f}]", p.x, p.y,
                p.z, b.x, b.y, b.z, e.z);
        }
    }
    // Goes to stderr to keep stdout a single JSON document that another program can parse.
    std::fprintf(stderr, "%s\n", line.c_str());
}

// One race alone. `index` is the stroke's place in the list given to PlaySolo and stays right
// after the results are sorted; callers use it to find the name or the candidate again.
struct Solo {
    std::size_t index;
    HeadlessRaceResult result;
};

// Every stroke alone on the level, fastest finishers first, then the others by distance.
std::vector<Solo> PlaySolo(const std::shared_ptr<const GameContent>& content, const Options& o,
                           const std::optional<LevelContent>& level,
                           const std::vector<std::vector<glm::vec3>>& strokes) {
    std::vector<Solo> solos;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        HeadlessRaceOptions ro;
        ro.level = o.level;
        // An empty optional leaves the race on the content's level ro.level.
        ro.levelOverride = level;
        ro.playerStroke = strokes[i];
        ro.bots = false;
        ro.drawn = false;  // the simulator takes no pictures
        ro.seed = o.seed;
        ro.timeLimit = o.timeLimit;
        ro.speedSlider = o.speedSlider;
        ro.stabilitySlider = o.stabilitySlider;
        HeadlessRace race(content, ro);
        solos.push_back({i, race.Run()});
    }
    // Finishers come before the others, by race time; the others follow by how far their walker
    // got, and a result without walkers counts as 0. The sort is stable, so ties stay in the order
    // of the strokes and the ranking repeats from run to run.
    std::stable_sort(solos.begin(), solos.end(), [](const Solo& a, const Solo& b) {
        if (a.result.finished != b.result.finished) return a.result.finished;
        if (a.result.finished) return a.result.raceSeconds < b.result.raceSeconds;
        const float ax = a.result.walkers.empty() ? 0.0f : a.result.walkers[0].finalX;
        const float bx = b.result.walkers.empty() ? 0.0f : b.result.walkers[0].finalX;
        return ax > bx;
    });
    return solos;
}

// One row of a ranking or library report. The name comes from the caller because a Solo knows just
// its index, and results without walkers give zeros for distance and falls.
nlohmann::json SoloJson(const Solo& s, const std::string& name) {
    const float x = s.result.walkers.empty() ? 0.0f : s.result.walkers[0].finalX;
    return {{"index", s.index},
            {"name", name},
            {"finished", s.result.finished},
            {"raceSeconds", s.result.raceSeconds},
            {"finalX", x},
            {"falls", s.result.walkers.empty() ? 0 : s.result.walkers[0].falls}};
}

// Races each candidate alone, keeps a spread of finishers for each gesture, writes them with a
// middling one in front and prints a report. Returns 1 without writing when fewer than 49 are
// kept.
int MakeLibrary(const std::shared_ptr<const GameContent>& content, const Options& o,
                const std::optional<LevelContent>& level) {
    std::vector<LibraryCandidate> candidates = MakeLibraryCandidates(o.makeLibrary, content->board);
    std::vector<std::vector<glm::vec3>> strokes;
    for (const auto& c : candidates)
        strokes.push_back(c.worldPositions);
    const std::vector<Solo> ranked = PlaySolo(content, o, level, strokes);

    // Keep a few finishers of each gesture, spread from its fastest to its slowest, so the
    // library is varied in shape and in how well the strokes walk.
    std::map<std::string, std::vector<const Solo*>> byGesture;
    // `ranked` is sorted, so each gesture's list fills from fastest to slowest, which the spread
    // below relies on. The pointers stay valid because `ranked` is const and outlives them.
    for (const Solo& s : ranked) {
        if (!s.result.finished) continue;
        const std::string& name = candidates[s.index].name;
        // The gesture is the name up to its first space. Without a space, find gives npos and the
        // whole name is the gesture.
        byGesture[name.substr(0, name.find(' '))].push_back(&s);
    }
    std::vector<const Solo*> kept;
    for (const auto& [gesture, finishers] : byGesture) {
        const std::size_t cap = (gesture == "line" || gesture == "arc") ? 5 : 4;
        // At least 1, since a gesture gets an entry in the map only with its first finisher.
        const std::size_t k = std::min(cap, finishers.size());
        // Takes k places evenly spaced from first to last: 10 finishers with a cap of 4 give i * 9
        // / 3, so 0, 3, 6 and 9; 8 finishers with a cap of 5 give 0, 1, 3, 5 and 7. As k is at
        // most the number of finishers, no place comes up twice. k == 1 is handled apart because
        // it would divide by zero.
        for (std::size_t i = 0; i < k; ++i)
            kept.push_back(finishers[k == 1 ? 0 : i * (finishers.size() - 1) / (k - 1)]);
    }
    // The map yields the gestures by name; sorting again by time makes the middle of `kept` the
    // middle of all the kept strokes.
    std::stable_sort(kept.begin(), kept.end(), [](const Solo* a, const Solo* b) {
        return a->result.raceSeconds < b->result.raceSeconds;
    });
    if (kept.size() < 49) {
        std::fprintf(stderr,
                     "inkstride-sim: only %zu candidate strokes finish; a library needs 49\n",
                     kept.size());
        return 1;
    }
    // Recording 0 is what a bot gets when it redraws: a middling one, not the best.
    std::vector<LibraryCandidate> records;
    // With 49 kept this is place 24, with 24 strokes before it and 24 after it.
    const std::size_t middle = kept.size() / 2;
    records.push_back(candidates[kept[middle]->index]);
    // The others in the order of the human logs, so the library reads by gesture.
    std::vector<std::size_t> rest;
    // The middle one is left out because it is already recording 0.
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (i != middle) rest.push_back(kept[i]->index);
    // These are indices into `candidates`, so sorting them restores the order in which
    // MakeLibraryCandidates returned the strokes.
    std::sort(rest.begin(), rest.end());
    for (std::size_t i : rest)
        records.push_back(candidates[i]);

    const std::string out =
        o.out.empty() ? (content->folder / "legs" / "library.json").string() : o.out;
    WriteLibrary(out, records,
                 "Recorded strokes for bot walkers, in the world-space form the drawing board "
                 "hands to a walker (board.json). Made by inkstride-sim --make-library from the "
                 "human strokes in the shared stroke logs; every one finishes the plain level "
                 "alone. Recording 0 is what a redrawing bot takes.");
    nlohmann::json report = nlohmann::json::array();
    // Follows the order of the written records, so row N describes recording N as long as the kept
    // names differ. The records carry no index, which is why they are matched to their race by
    // name.
    for (const LibraryCandidate& r : records) {
        for (const Solo* s : kept)
            if (candidates[s->index].name == r.name) report.push_back(SoloJson(*s, r.name));
    }
    std::printf("%s\n",
                nlohmann::json{
                    {"written", out},
                    {"candidates", candidates.size()},
                    {"finishers", std::count_if(ranked.begin(), ranked.end(),
                                                [](const Solo& s) { return s.result.finished; })},
                    {"records", report}}
                    .dump(2)
                    .c_str());
    return 0;
}

// Passes the request on from the options and writes the course as indented JSON ending in a
// newline. The same text is parsed and written, so what was checked is what the file gets.
int Generate(const Options& o) {
    CourseRequest r;
    r.seed = o.seed;
    r.difficulty = o.difficulty;
    r.walkers = o.walkers;
    r.name = o.name;
    r.mood = o.mood;
    const GeneratedCourse course = GenerateCourse(r);
    const std::string text = course.level.dump(2) + "\n";
    // Read back as the game reads it: a course the loader refuses is never written.
    (void)ParseLevel(text, o.out.empty() ? "generated level" : o.out);
    if (o.out.empty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::ofstream f(o.out);
    f << text;
    if (!f) throw std::runtime_error(o.out + ": cannot be written");
    return 0;
}

int CheckLevelFile(const std::string& file) {
    std::ifstream in(file);
    // The last argument turns parse exceptions off: bad input gives a discarded value, tested on
    // the next line. The ordered type keeps the keys in the file's order.
    const nlohmann::ordered_json level = nlohmann::ordered_json::parse(in, nullptr, false);
    if (level.is_discarded()) throw std::runtime_error(file + ": is not valid JSON");
    (void)LoadLevelFile(file);  // every field as the game reads it
    // Reached only when the file has loaded as a level, so the fairness rules are applied to a
    // level the game can read.
    const std::vector<std::string> broken = CheckCourse(level);
    for (const std::string& b : broken)
        std::printf("%s: %s\n", file.c_str(), b.c_str());
    return broken.empty() ? 0 : 1;
}

// Carries out one job and returns the exit code. The order of the tests is the order of
// precedence: generate, check a level, make a library, race hashes, sweep, rank, and last a single
// race.
int Run(const Options& o) {
    // This and the level check come before the content is loaded, so Run asks for no content
    // folder for them.
    if (o.generate) return Generate(o);
    if (!o.checkLevel.empty()) return CheckLevelFile(o.checkLevel);
    const std::filesystem::path folder =
        o.content.empty() ? ContentFolder() : std::filesystem::path(o.content);
    // The second argument is false only for --make-library. The level file's bot legs are left
    // unresolved below in the same case; the races of that job run without bots.
    auto content =
        std::make_shared<const GameContent>(LoadGameContent(folder, o.makeLibrary.empty()));
    std::optional<LevelContent> level;
    if (!o.levelFile.empty()) {
        level = LoadLevelFile(o.levelFile);
        if (o.makeLibrary.empty()) ResolveBotLegs(*level, content->legs);
    }
    // Needed before the indexing below; Parse has already made sure the number is at least 1. With
    // a level file the number does not index the content's levels, so it may be larger than their
    // count.
    if (!level && o.level > static_cast<int>(content->levels.size()))
        throw UsageError{
            fmt::format("--level {}: the content has {} levels", o.level, content->levels.size())};
    // A reference to either source, without a copy; `level` and `content` both live until Run
    // returns.
    const LevelContent& played = level ? *level : content->levels[o.level - 1];
    if (content->upgrade) {
        // The race keeps the sliders inside the shop's ranges; say so when an option is above.
        const auto warnAbove = [](const char* name, float value, float max) {
            if (value > max)
                std::fprintf(stderr,
                             "inkstride-sim: %s %g is above the shop's %g; the race uses %g\n",
                             name, value, max, max);
        };
        warnAbove("--speed-slider", o.speedSlider, content->upgrade->SpeedSliderMax());
        warnAbove("--stability-slider", o.stabilitySlider, content->upgrade->StabilitySliderMax());
    }

    if (!o.makeLibrary.empty()) return MakeLibrary(content, o, level);
    // RaceHashTable is given the content alone, so the stroke, seed and slider options do not
    // change the table.
    if (!o.raceHashes.empty()) {
        const nlohmann::json table = RaceHashTable(content);
        std::ofstream out(o.raceHashes);
        out << table.dump(1) << "\n";
        if (!out) throw std::runtime_error("cannot write " + o.raceHashes);
        std::printf("inkstride-sim: wrote %zu race hashes for %zu levels to %s\n",
                    table["races"].size(), content->levels.size(), o.raceHashes.c_str());
        return 0;
    }

    // Together with --human-stroke the same file feeds a single race further down instead.
    if (o.playabilitySet && o.humanStroke < 0) {
        PlayabilityOptions p = o.playability;
        if (o.timeLimitSet) p.timeLimit = o.timeLimit;
        p.seed = o.seed;
        p.bots = o.bots;
        p.speedSlider = o.speedSlider;
        p.stabilitySlider = o.stabilitySlider;
        if (level) {
            // A level not yet in the list: raced as one more level after the content's.
            auto withLevel = std::make_shared<GameContent>(*content);
            // The content is shared as const, so the level is added to a copy. Its number is the
            // new size, as levels count from 1: with 20 levels in the content it is raced as 21.
            // This replaces any list from --levels.
            withLevel->levels.push_back(*level);
            p.levels = {static_cast<int>(withLevel->levels.size())};
            return RunPlayability(withLevel, p);
        }
        return RunPlayability(content, p);
    }

    if (o.rank) {
        std::vector<std::vector<glm::vec3>> strokes;
        for (const LegRecording& r : content->legs.records)
            strokes.push_back(r.worldPositions);
        const std::vector<Solo> ranked = PlaySolo(content, o, level, strokes);
        nlohmann::json list = nlohmann::json::array();
        // Records and names are parallel lists, so the index of a stroke also finds its name.
        for (const Solo& s : ranked)
            list.push_back(SoloJson(s, content->legs.names[s.index]));
        std::printf("%s\n",
                    nlohmann::json{{"level", played.name}, {"ranking", list}}.dump(2).c_str());
        return 0;
    }

    HeadlessRaceOptions ro;
    ro.level = o.level;
    ro.levelOverride = level;
    ro.drawn = false;  // the simulator takes no pictures
    std::string strokeName;
    if (o.humanStroke >= 0) {
        if (!o.playabilitySet) throw UsageError{"--human-stroke needs --playability FILE"};
        const std::vector<HumanStroke> all = ReadHumanStrokes(o.playability.strokesFile);
        // Checked here because the count is known only after the file is read. The number is not
        // negative on this path, so the casts do not change it.
        if (o.humanStroke >= static_cast<int>(all.size()))
            throw UsageError{fmt::format("--human-stroke {}: {} holds {} strokes", o.humanStroke,
                                         o.playability.strokesFile.string(), all.size())};
        const HumanStroke& h = all[static_cast<std::size_t>(o.humanStroke)];
        const StrokeRecorder recorder(content->board, content->board.recording.mainCameraZ);
        // The stretch comes before the fitting, so a widened drawing is still fitted to the board
        // afterwards. The recorder here uses the camera depth stored with the board, whereas a
        // --stroke file is recorded with the camera of the level played.
        ro.playerStroke = recorder.Record(
            OnBoard(Widened(h.points, o.playability.widen), content->board, o.playability.scale));
        strokeName = fmt::format("{} stroke {} ({} {} {} {})", o.playability.strokesFile.string(),
                                 o.humanStroke, h.gesture, h.subject, h.speed, h.rep);
    } else if (!o.strokeFile.empty()) {
        ro.playerStroke = ReadStroke(o.strokeFile, *content, played.camera.position.z);
        strokeName = o.strokeFile;
    } else {
        // Also covers an empty library, where even the default of 0 is out of range.
        if (o.leg >= static_cast<int>(content->legs.records.size()))
            throw UsageError{fmt::format("--leg {}: the library has {} recordings", o.leg,
                                         content->legs.records.size())};
        ro.playerStroke = content->legs.records[o.leg].worldPositions;
        strokeName = fmt::format("library {} ({})", o.leg, content->legs.names[o.leg]);
    }
    ro.bots = o.bots;
    ro.seed = o.seed;
    ro.timeLimit = o.timeLimit;
    ro.speedSlider = o.speedSlider;
    ro.stabilitySlider = o.stabilitySlider;
    HeadlessRace race(content, ro);
    double nextTrace = 0.0;
    int redraws = 0;
    bool wasStuck = false;
    // Stepped frame by frame instead of with Run(), as PlaySolo does, so that redraws and trace
    // lines can come between frames.
    while (!race.Done()) {
        race.StepFrame();
        if (o.redrawWhenStuck) {
            // A new flag (the 5 s check found the walker stuck again) is a new drawing.
            LevelManager* lm = race.level();
            const bool stuck = lm && lm->player1 && lm->player1->isStuck();
            // Acts on the change from not stuck to stuck. A flag that stays up for several frames
            // gives one redraw; without wasStuck the legs would be requested anew in each of them.
            // The flag has to drop before another redraw can happen.
            if (stuck && !wasStuck) {
                lm->player1->RequestParts(ro.playerStroke);
                ++redraws;
            }
            wasStuck = stuck;
        }
        // The first line is due at 0 and each later one a fixed step on, so with 0.5 they come at
        // the first frame at or after 0, 0.5, 1.0 and so on, without drifting by the frame length.
        // At most one line is printed for a frame.
        if (o.trace > 0.0 && race.world().clock().time >= nextTrace) {
            nextTrace += o.trace;
            TraceLine(race);
        }
    }
    const HeadlessRaceResult r = race.Result();
    nlohmann::json j = ToJson(r);
    j["level"] = o.level;
    j["levelName"] = played.name;
    j["seed"] = o.seed;
    j["bots"] = o.bots;
    if (o.redrawWhenStuck) j["redraws"] = redraws;
    j["stroke"] = strokeName;
    // The number of points handed to the race after any recording, which can differ from the
    // number in the stroke's file.
    j["strokePoints"] = ro.playerStroke.size();
    std::printf("%s\n", j.dump(2).c_str());
    return 0;
}

}  // namespace

// Exit codes: 0 for success, 2 for a wrong command line or a ContentError, 1 for other exceptions.
// Run can also return 1 itself, for a level that breaks a rule or a library with too few strokes.
int main(int argc, char** argv) {
    engine::Log::SetEcho(false);
    try {
        bool help = false;
        const Options o = Parse(argc, argv, help);
        // Tested after the whole line has been parsed, and before Run, so help needs no content.
        if (help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return Run(o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "inkstride-sim: %s (see --help)\n", e.text.c_str());
        return 2;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "inkstride-sim: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Comes last because clauses are tried in order and this one would take any exception
        // derived from std::exception.
        std::fprintf(stderr, "inkstride-sim: %s\n", e.what());
        return 1;
    }
}
