/*
 * Measures how human drawings fare as legs: it races them over the chosen levels and reports
 * finishes, failures, times and coins. RunPlayability fits the strokes to the board, lists the
 * races as tasks and hands them to RaceAll, whose forked workers run RaceOne and pass results back
 * as text through Encode and Decode. The sorted runs go through Summarise, whose level summaries
 * feed either PrintTables or ToJson. A run's stroke number indexes parallel lists of gestures,
 * widths and heights, so these must be filled in the same order and without skipping a drawing.
 */
#include "app/sim/Playability.h"

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/sim/LibraryMaker.h"
#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"
#include "game/level/StrokeRecorder.h"

namespace {

// A run that ends less than this far from its spawn never left the start.
constexpr float kStartZone = 5.0f;

// One race to run. Levels count from 1, strokes from 0. Mode 0 races alone from the player's
// spawn, 1 races against the bots, and 2 or 3 race alone from that walker's spawn.
struct Task {
    int level = 0;
    int stroke = 0;
    int mode = 0;
};

// Runs a single race and reduces its result to a flat record that fits on one line of text. It is
// called inside a worker process, so what it returns reaches the parent only through Encode.
PlayabilityRun RaceOne(const std::shared_ptr<const GameContent>& content,
                       const PlayabilityOptions& o, const Task& t,
                       const std::vector<glm::vec3>& stroke) {
    const LevelContent& level = content->levels[static_cast<std::size_t>(t.level - 1)];
    HeadlessRaceOptions ro;
    ro.level = t.level;
    ro.playerStroke = stroke;
    ro.bots = t.mode == 1;
    ro.drawn = false;  // no pictures are taken of these races
    // Against the bots every stroke meets its own draw of bot legs and hesitations.
    ro.seed = t.mode == 1 ? o.seed + static_cast<std::uint64_t>(t.stroke) : o.seed;
    ro.timeLimit = o.timeLimit;
    ro.speedSlider = o.speedSlider;
    ro.stabilitySlider = o.stabilitySlider;
    glm::vec3 spawn = level.playerSpawn;
    // The content is shared and const, so a lane race changes the spawn in its own copy of the
    // level. The same spawn is kept for measuring progress, which would otherwise be off by the
    // distance between the lanes' starts.
    if (t.mode >= 2) {
        LevelContent lane = level;
        lane.playerSpawn = t.mode == 2 ? level.player2SpawnPos : level.player3SpawnPos;
        spawn = lane.playerSpawn;
        ro.levelOverride = std::move(lane);
    }
    HeadlessRace race(content, ro);
    const HeadlessRaceResult r = race.Run();
    PlayabilityRun run;
    run.level = t.level;
    run.stroke = t.stroke;
    run.mode = t.mode;
    run.finished = r.finished && r.raceSeconds <= o.timeLimit;
    run.raceSeconds = r.raceSeconds;
    run.placing = r.placing;
    run.coins = r.coins;
    // The front walker is read as the one carrying the drawing. Without walkers, progress and the
    // other fields keep their defaults.
    if (!r.walkers.empty()) {
        const WalkerRaceResult& me = r.walkers.front();
        run.progress = me.finalX - spawn.x;
        run.falls = me.falls;
        run.stuck = me.stuck;
        run.legChanges = me.legChanges;
    }
    // Against the bots the race ends when anyone reaches the end: what counts is the placing.
    run.anyoneFinished = r.finished && r.raceSeconds <= o.timeLimit;
    // Replaces the finish set above. If a bot wins and the player is placed second, finished
    // becomes false while anyoneFinished stays true, which lets the summary tell a lost race from
    // one nobody completed.
    if (t.mode == 1) run.finished = r.finished && run.placing == 1;
    return run;
}

// The field order and count must match the sscanf in Decode. Flags travel as 0 or 1, and times and
// progress are rounded to four decimals, so 12.34567 s comes back as 12.3457.
std::string Encode(const PlayabilityRun& r) {
    return fmt::format("{} {} {} {} {:.4f} {} {:.4f} {} {} {} {} {}\n", r.level, r.stroke, r.mode,
                       r.finished ? 1 : 0, r.raceSeconds, r.placing, r.progress, r.falls,
                       r.stuck ? 1 : 0, r.legChanges, r.coins, r.anyoneFinished ? 1 : 0);
}

std::optional<PlayabilityRun> Decode(const std::string& line) {
    PlayabilityRun r;
    int finished = 0, stuck = 0, anyone = 0;
    // Requires all twelve fields. A line that ends early gives nullopt, and RaceAll then notices
    // the missing run by its count.
    if (std::sscanf(line.c_str(), "%d %d %d %d %lf %d %f %d %d %d %d %d", &r.level, &r.stroke,
                    &r.mode, &finished, &r.raceSeconds, &r.placing, &r.progress, &r.falls, &stuck,
                    &r.legChanges, &r.coins, &anyone) != 12)
        return std::nullopt;
    r.finished = finished != 0;
    r.stuck = stuck != 0;
    r.anyoneFinished = anyone != 0;
    return r;
}

// Races the tasks over `jobs` forked workers. The engine keeps one game per
// process (its manager, clock and random source are process-wide), so workers
// are processes: each races every jobs-th task and writes its results to a file
// of its own, read back once all have exited.
std::vector<PlayabilityRun> RaceAll(const std::shared_ptr<const GameContent>& content,
                                    const PlayabilityOptions& o, const std::vector<Task>& tasks,
                                    const std::vector<std::vector<glm::vec3>>& strokes, int jobs) {
    // mkdtemp replaces the trailing X characters in place, so it needs a writable, null-terminated
    // buffer rather than the string itself. Afterwards the buffer holds the real folder name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "inkstride-playability-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder for the workers");
    const std::filesystem::path folder(buf.data());
    // A forked child inherits unflushed output buffers, so text still pending here could be
    // printed more than once.
    std::fflush(stdout);
    std::fflush(stderr);
    // Races differ a lot in length (a jam runs to the limit); a fixed shuffle
    // spreads the long ones over the workers.
    std::vector<std::size_t> order(tasks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Shuffled before the fork, so the workers inherit the same order and their strides cover each
    // task exactly once.
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    std::vector<pid_t> workers;
    for (int k = 0; k < jobs; ++k) {
        const pid_t pid = ::fork();
        // When a fork fails, the workers already started are still waited for; the shortfall is
        // caught by comparing their number with jobs.
        if (pid < 0) break;
        if (pid == 0) {
            int code = 0;
            try {
                std::ofstream out(folder / fmt::format("worker-{}", k));
                // Worker k starts at position k and steps by jobs: with 8 tasks and 3 workers,
                // worker 1 takes positions 1, 4 and 7.
                for (std::size_t i = static_cast<std::size_t>(k); i < tasks.size();
                     i += static_cast<std::size_t>(jobs)) {
                    const Task& t = tasks[order[i]];
                    out << Encode(
                        RaceOne(content, o, t, strokes[static_cast<std::size_t>(t.stroke)]));
                }
                // Flushed before the check so that a write that fails on a full disk shows in the
                // exit code instead of going unnoticed.
                out.flush();
                if (!out) code = 1;
            } catch (const std::exception& e) {
                // Handled inside the child, so the error ends in _exit with code 1 instead of
                // unwinding into the parent's code, which the child holds a copy of.
                std::fprintf(stderr, "inkstride-sim: worker %d: %s\n", k, e.what());
                code = 1;
            }
            std::fflush(stderr);
            // _exit skips the exit handlers, which remove the races' folders.
            RemoveRaceFolders();
            ::_exit(code);
        }
        workers.push_back(pid);
    }
    bool failed = static_cast<int>(workers.size()) != jobs;
    for (pid_t pid : workers) {
        int status = 0;
        // A worker killed by a signal has no normal exit status, so WIFEXITED is tested before the
        // exit code is read. The loop goes on after a failure so that the remaining children are
        // reaped too.
        if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed = true;
    }
    std::vector<PlayabilityRun> runs;
    for (int k = 0; k < static_cast<int>(workers.size()); ++k) {
        // Read only after the waits, when the workers have finished writing. Lines that do not
        // decode are skipped and show up as missing runs.
        std::ifstream in(folder / fmt::format("worker-{}", k));
        std::string line;
        while (std::getline(in, line))
            if (auto r = Decode(line)) runs.push_back(*r);
    }
    // Cleaned up before the throw below, so a failed batch removes its folder too. The error code
    // keeps a failed removal from throwing and hiding the result.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // Partial results are not returned: one lost race would skew the shares without a sign of it
    // in the tables.
    if (failed || runs.size() != tasks.size())
        throw std::runtime_error(
            fmt::format("the workers raced {} of {} races", runs.size(), tasks.size()));
    // Undoes the shuffle and the split over workers, so the order of the output does not depend on
    // how many jobs ran or which finished first.
    std::sort(runs.begin(), runs.end(), [](const PlayabilityRun& a, const PlayabilityRun& b) {
        return std::tie(a.level, a.mode, a.stroke) < std::tie(b.level, b.mode, b.stroke);
    });
    return runs;
}

// Drawings by how wide they are on the board (pixels of the reference screen).
constexpr const char* kWidthNames[3] = {"under 150 px", "150 to 299 px", "300 px or wider"};
// The upper bounds are exclusive: 149.9 falls in class 0, 150 in class 1 and 300 in class 2. The
// result indexes kWidthNames and LevelSummary::widths, so the three must change together.
int WidthClass(float width) {
    return width < 150.0f ? 0 : width < 300.0f ? 1 : 2;
}

// The moving piece nearest to x along the course ("ground" when none is within 8).
std::string NearestPiece(const LevelContent& level, float x) {
    std::string best = "ground";
    // The starting value is the search radius. The strict comparison below rules out a piece
    // exactly 8 away and keeps the earlier one on a tie: with pieces at 40 and 46, x = 42 picks
    // the first, at distance 2.
    float nearest = 8.0f;
    for (const CoursePieceContent& p : level.coursePieces) {
        if (p.kind == "coin" || p.kind == "finishLine") continue;
        const float d = std::abs(p.position.x - x);
        if (d < nearest) {
            nearest = d;
            best = p.name;
        }
    }
    return best;
}

// The piece that holds the most strokes and how many.
std::pair<std::string, int> MostHeldBy(const std::map<std::string, int>& heldBy) {
    // Ties go to the name that sorts first, since the map is walked in key order and only a larger
    // count replaces the best. An empty map gives "-" and 0.
    std::pair<std::string, int> most{"-", 0};
    for (const auto& [piece, n] : heldBy)
        if (n > most.second) most = {piece, n};
    return most;
}

// Takes its own copy because it sorts. An even count averages the middle two: 10, 20, 40, 50 gives
// 30. An empty list gives 0, which callers use to mean that there is no time.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A zero whole gives 0 instead of a division by zero, as happens for solo shares when only races
// against bots were run.
double Percent(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

// What one level's runs add up to.
struct LevelSummary {
    int level = 0;
    std::string name;
    int walkers = 1;
    // Counts solo runs from the player's spawn, the base of the finish, gesture and width shares.
    int strokes = 0;
    int finished = 0;
    // Taken over finished solo runs only, so a level that few drawings complete can still show a
    // short time. Read it next to the finish share.
    double median = 0.0;
    int raced = 0;  // against the bots
    int first = 0;
    int nobodyFinished = 0;  // races against the bots that no walker finished
    // Strokes held by a piece alone, by the piece nearest to where they stopped.
    std::map<std::string, int> heldBy;
    // Reasons for unfinished solo runs; races against the bots are not classified.
    std::map<Failure, int> failures;
    std::map<std::string, std::pair<int, int>> gestures;  // finished, strokes
    std::pair<int, int> widths[3];                        // by WidthClass
    // Median finish alone in each lane (player, bot 2, bot 3); 0 when not raced.
    double laneMedian[3] = {0.0, 0.0, 0.0};
    int laneFinished[3] = {0, 0, 0};
    // Course coins: on the level, and picked up alone (all strokes, the tallest
    // quarter of the drawings, strokes that picked up none).
    int coinsOnLevel = 0;
    // A sum over solo runs, so it can far exceed coinsOnLevel. It becomes a share only after
    // division by strokes times coins.
    long coinsPicked = 0;
    long coinsPickedTall = 0;
    int tallStrokes = 0;
    int pickedNone = 0;
};

// Builds one summary per requested level, in the order asked for, by scanning the runs once for
// each. The three lists are indexed by a run's stroke number and must cover every stroke that was
// raced.
std::vector<LevelSummary> Summarise(const GameContent& content, const std::vector<int>& levels,
                                    const std::vector<PlayabilityRun>& runs,
                                    const std::vector<std::string>& gestureOf,
                                    const std::vector<float>& widthOf,
                                    const std::vector<bool>& tall) {
    std::vector<LevelSummary> out;
    for (int level : levels) {
        const LevelContent& lc = content.levels[static_cast<std::size_t>(level - 1)];
        LevelSummary s;
        s.level = level;
        s.name = lc.name;
        s.walkers = lc.mapSettings.mapPlayerCount;
        for (const auto& piece : lc.coursePieces)
            if (piece.kind == "coin") ++s.coinsOnLevel;
        std::vector<double> times, lane[3];
        for (const PlayabilityRun& r : runs) {
            if (r.level != level) continue;
            if (r.mode == 0) {
                ++s.strokes;
                // Coins count whether or not the run finished, so a drawing that stops halfway
                // still adds what it had picked up.
                s.coinsPicked += r.coins;
                if (r.coins == 0) ++s.pickedNone;
                if (tall[static_cast<std::size_t>(r.stroke)]) {
                    ++s.tallStrokes;
                    s.coinsPickedTall += r.coins;
                }
                // Both entries are pairs of finished and total. The total grows here for every
                // solo run and the first number only on a finish; operator[] starts a new gesture
                // at 0, 0.
                auto& g = s.gestures[gestureOf[static_cast<std::size_t>(r.stroke)]];
                auto& w = s.widths[WidthClass(widthOf[static_cast<std::size_t>(r.stroke)])];
                ++g.second;
                ++w.second;
                if (r.finished) {
                    ++s.finished;
                    ++g.first;
                    ++w.first;
                    times.push_back(r.raceSeconds);
                } else {
                    const Failure f = Classify(r);
                    ++s.failures[f];
                    // Progress is relative to the spawn, so the spawn's x is added back to get a
                    // course position that can be compared with the pieces.
                    if (f == Failure::HeldByPiece)
                        ++s.heldBy[NearestPiece(lc, lc.playerSpawn.x + r.progress)];
                }
            } else if (r.mode == 1) {
                ++s.raced;
                if (r.finished) ++s.first;
                if (!r.anyoneFinished) ++s.nobodyFinished;
            }
            // Maps modes 0, 2 and 3 to lanes 0, 1 and 2. Mode 1 also gives 0, but the condition
            // below keeps those races out of the lane times.
            const int l = r.mode == 0 ? 0 : r.mode - 1;
            if (r.mode != 1 && r.finished) {
                lane[l].push_back(r.raceSeconds);
                ++s.laneFinished[l];
            }
        }
        s.median = Median(times);
        for (int l = 0; l < 3; ++l)
            s.laneMedian[l] = Median(lane[l]);
        out.push_back(std::move(s));
    }
    return out;
}

// The head of a table with a column per level: "| TITLE | 1 | 2 | ... |" and its rule.
void PrintLevelColumnsHead(const char* title, const std::vector<LevelSummary>& levels) {
    std::printf("\n| %s |", title);
    for (const LevelSummary& s : levels)
        std::printf(" %d |", s.level);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < levels.size(); ++i)
        std::printf("---|");
    std::printf("\n");
}

// Fixes the order of the failure columns, which must match the heading printed by PrintTables.
// None is left out because a finished run is no failure.
const Failure kFailures[] = {Failure::JammedAtStart, Failure::HeldByPiece, Failure::Fell,
                             Failure::TooSlow};

// Prints the summaries as Markdown tables. The overall, gesture, width and coin tables come out on
// each call; the lane comparison only when lanes were raced.
void PrintTables(const std::vector<LevelSummary>& levels, const PlayabilityOptions& o, int strokes,
                 bool lanes) {
    std::printf(
        "%d strokes at %.2fx their recorded size, %.0f s limit, speed +%.0f%%, "
        "stability +%.0f%%\n\n",
        strokes, o.scale, o.timeLimit, o.speedSlider, o.stabilitySlider);
    std::printf(
        "| # | level | walkers | finish alone | median | first vs bots | jammed at start "
        "| held by a piece | fell | too slow | nobody finished vs bots | most held by one piece "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const LevelSummary& s : levels) {
        // A dash separates a level not raced against bots from one where the player came first in
        // 0.0% of the races.
        const std::string first =
            s.raced > 0 ? fmt::format("{:.1f}%", Percent(s.first, s.raced)) : std::string("-");
        std::string row = fmt::format("| {} | {} | {} | {:.1f}% | {:.1f} s | {} |", s.level, s.name,
                                      s.walkers, Percent(s.finished, s.strokes), s.median, first);
        for (Failure f : kFailures) {
            auto it = s.failures.find(f);
            row += fmt::format(" {} |", it == s.failures.end() ? 0 : it->second);
        }
        row += s.raced > 0 ? fmt::format(" {} |", s.nobodyFinished) : std::string(" - |");
        const auto most = MostHeldBy(s.heldBy);
        row += most.second > 0 ? fmt::format(" {} ({}) |", most.second, most.first)
                               : std::string(" 0 |");
        std::printf("%s\n", row.c_str());
    }
    // Finish share alone by gesture: a column per level.
    PrintLevelColumnsHead("gesture", levels);
    if (!levels.empty()) {
        // The first level supplies the rows. That is enough because the same strokes are raced on
        // every level, so no later level can hold a gesture it lacks.
        for (const auto& [gesture, counts] : levels.front().gestures) {
            std::string row = "| " + gesture + " |";
            for (const LevelSummary& s : levels) {
                auto it = s.gestures.find(gesture);
                const auto c = it == s.gestures.end() ? std::pair<int, int>{0, 0} : it->second;
                row += fmt::format(" {:.0f}% |", Percent(c.first, c.second));
            }
            std::printf("%s\n", row.c_str());
        }
    }
    // Finish share alone by how wide the drawing is on the board.
    PrintLevelColumnsHead("width on the board", levels);
    for (int w = 0; w < 3; ++w) {
        // A class without drawings is skipped. The count in the row's label comes from the first
        // level but holds for the others, which race the same strokes.
        if (levels.empty() || levels.front().widths[w].second == 0) continue;
        std::string row =
            fmt::format("| {} ({} drawings) |", kWidthNames[w], levels.front().widths[w].second);
        for (const LevelSummary& s : levels)
            row += fmt::format(" {:.1f}% |", Percent(s.widths[w].first, s.widths[w].second));
        std::printf("%s\n", row.c_str());
    }
    // Course coins picked up alone, as a share of the level's coins.
    std::printf(
        "\n| # | level | coins | picked up alone | tallest quarter of drawings | picked none "
        "|\n|---|---|---|---|---|---|\n");
    for (const LevelSummary& s : levels) {
        // The most that can be picked up is count times the level's coins: 20 drawings on a level
        // with 10 coins that pick up 50 in total give 100 * 50 / 200 = 25%. No drawings or no
        // coins gives 0.
        const auto share = [&](long picked, int count) {
            return count > 0 && s.coinsOnLevel > 0
                       ? 100.0 * static_cast<double>(picked) / (count * s.coinsOnLevel)
                       : 0.0;
        };
        std::printf("| %d | %s | %d | %.1f%% | %.1f%% | %d |\n", s.level, s.name.c_str(),
                    s.coinsOnLevel, share(s.coinsPicked, s.strokes),
                    share(s.coinsPickedTall, s.tallStrokes), s.pickedNone);
    }
    if (!lanes) return;
    std::printf("\n| # | level | player lane | bot lane 2 | bot lane 3 | player vs bots |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const LevelSummary& s : levels) {
        if (s.walkers < 2) continue;
        std::vector<double> bots;
        // Index 0 is the player's lane, so bot lanes start at 1: three walkers give lanes 1 and 2,
        // two walkers only lane 1.
        for (int l = 1; l < s.walkers; ++l)
            bots.push_back(s.laneMedian[l]);
        const double botMedian = Median(bots);
        // Positive means the player's lane is slower: 44 s against a bot median of 40 s gives
        // +10.0%. Without a bot time the difference is set to 0 to avoid dividing by zero.
        const double diff = botMedian > 0.0 ? 100.0 * (s.laneMedian[0] / botMedian - 1.0) : 0.0;
        // The formatted string is a temporary whose c_str() stays valid until the end of this full
        // expression, so it must be built inside the call.
        std::printf("| %d | %s | %.1f s | %.1f s | %s | %+.1f%% |\n", s.level, s.name.c_str(),
                    s.laneMedian[0], s.laneMedian[1],
                    s.walkers > 2 ? fmt::format("{:.1f} s", s.laneMedian[2]).c_str() : "-", diff);
    }
}

// Carries the same summaries for scripts. Shares are fractions from 0 to 1 here, whereas the
// tables print percentages, hence the divisions by 100.
nlohmann::json ToJson(const std::vector<LevelSummary>& levels, const PlayabilityOptions& o,
                      int strokes) {
    nlohmann::json list = nlohmann::json::array();
    for (const LevelSummary& s : levels) {
        nlohmann::json failures;
        for (Failure f : kFailures) {
            auto it = s.failures.find(f);
            // Written even when 0, so a reader finds the same failure keys on every level.
            failures[FailureName(f)] = it == s.failures.end() ? 0 : it->second;
        }
        nlohmann::json gestures;
        for (const auto& [g, c] : s.gestures)
            gestures[g] = {{"finished", c.first}, {"strokes", c.second}};
        nlohmann::json widths;
        // Unlike the failures, width classes without drawings are left out, so a reader must allow
        // for missing keys.
        for (int w = 0; w < 3; ++w)
            if (s.widths[w].second > 0)
                widths[kWidthNames[w]] = {{"finished", s.widths[w].first},
                                          {"strokes", s.widths[w].second}};
        nlohmann::json j{{"level", s.level},
                         {"name", s.name},
                         {"walkers", s.walkers},
                         {"strokes", s.strokes},
                         {"finished", s.finished},
                         {"finishShare", Percent(s.finished, s.strokes) / 100.0},
                         {"medianSeconds", s.median},
                         {"failures", failures},
                         {"gestures", gestures},
                         {"widths", widths},
                         {"heldBy", s.heldBy},
                         {"coinsOnLevel", s.coinsOnLevel},
                         {"coinsPickedAlone", s.coinsPicked},
                         {"coinsPickedTallQuarter", s.coinsPickedTall},
                         {"tallStrokes", s.tallStrokes},
                         {"strokesPickingNoCoin", s.pickedNone}};
        // These keys appear only when the level was raced against bots; their absence means not
        // raced, not zero wins.
        if (s.raced > 0) {
            j["racedAgainstBots"] = s.raced;
            j["firstPlaces"] = s.first;
            j["firstShare"] = Percent(s.first, s.raced) / 100.0;
            j["nobodyFinished"] = s.nobodyFinished;
        }
        if (o.lanes && s.walkers > 1) {
            nlohmann::json lanes = nlohmann::json::array();
            // The position in the array is the lane: 0 for the player, then the bots' lanes. A
            // median of 0 with 0 finished means no run from that lane got through.
            for (int l = 0; l < s.walkers; ++l)
                lanes.push_back(
                    {{"medianSeconds", s.laneMedian[l]}, {"finished", s.laneFinished[l]}});
            j["lanes"] = lanes;
        }
        list.push_back(std::move(j));
    }
    return {{"strokes", strokes},
            {"scale", o.scale},
            {"timeLimit", o.timeLimit},
            {"speedSlider", o.speedSlider},
            {"stabilitySlider", o.stabilitySlider},
            {"levels", list}};
}

// Every run as a line of tab-separated fields with a header, for a spreadsheet or a script
// (choosing a level's bot recordings, say).
void WriteRuns(const std::filesystem::path& file, const std::vector<PlayabilityRun>& runs,
               const std::vector<std::string>& gestureOf) {
    std::ofstream out(file);
    out << "level\tstroke\tgesture\tmode\tfinished\traceSeconds\tplacing\tprogress\tfalls"
           "\tstuck\tlegChanges\tcoins\tanyoneFinished\n";
    // The stroke column is the position in the sample raced, not in the strokes file; the two
    // agree only when the whole file is used.
    for (const PlayabilityRun& r : runs)
        out << fmt::format("{}\t{}\t{}\t{}\t{}\t{:.4f}\t{}\t{:.3f}\t{}\t{}\t{}\t{}\t{}\n", r.level,
                           r.stroke, gestureOf[static_cast<std::size_t>(r.stroke)], r.mode,
                           r.finished ? 1 : 0, r.raceSeconds, r.placing, r.progress, r.falls,
                           r.stuck ? 1 : 0, r.legChanges, r.coins, r.anyoneFinished ? 1 : 0);
    // A stream stays failed once it has failed, so this one check also covers a file that could
    // not be opened.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// Stretches x about the middle of the drawing and leaves y and z alone, so the drawing keeps its
// centre and height: x from 10 to 30 widened by 1.5 runs from 5 to 35. A factor of exactly 1
// returns the points unchanged, without rounding.
std::vector<glm::vec3> Widened(std::vector<glm::vec3> points, float widen) {
    if (points.empty() || widen == 1.0f) return points;
    float lo = points.front().x, hi = lo;
    for (const glm::vec3& p : points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    const float mid = 0.5f * (lo + hi);
    for (glm::vec3& p : points)
        p.x = mid + (p.x - mid) * widen;
    return points;
}

// The order of the tests decides when several apply: a stuck run with progress 3 is jammed at the
// start, and a stuck run with progress 40 and two falls is held by a piece. Meant for solo runs,
// since against the bots an unfinished run may simply have lost.
Failure Classify(const PlayabilityRun& run) {
    if (run.finished) return Failure::None;
    if (run.progress < kStartZone) return Failure::JammedAtStart;
    if (run.stuck) return Failure::HeldByPiece;
    if (run.falls > 0) return Failure::Fell;
    return Failure::TooSlow;
}

// The names are keys in the JSON output and entries in the failure list, so renaming one breaks
// whatever reads them.
const char* FailureName(Failure f) {
    switch (f) {
        case Failure::None:
            return "none";
        case Failure::JammedAtStart:
            return "jammedAtStart";
        case Failure::HeldByPiece:
            return "heldByPiece";
        case Failure::Fell:
            return "fell";
        case Failure::TooSlow:
            return "tooSlow";
    }
    return "none";
}

// Checks the options and strokes first and throws std::runtime_error when nothing could be raced,
// so bad input fails before a worker is started. Returns 0 once the report is printed.
int RunPlayability(const std::shared_ptr<const GameContent>& content,
                   const PlayabilityOptions& options) {
    // Copied because an empty level list is filled in below, and the later steps read the
    // completed list.
    PlayabilityOptions o = options;
    const int levelCount = static_cast<int>(content->levels.size());
    if (o.levels.empty())
        for (int l = 1; l <= levelCount; ++l)
            o.levels.push_back(l);
    // Checked before the list is used, since later code indexes the content with level - 1.
    for (int l : o.levels)
        if (l < 1 || l > levelCount)
            throw std::runtime_error(
                fmt::format("--levels: level {} is not among the content's {}", l, levelCount));

    if (!o.alone && !o.bots)
        throw std::runtime_error("--only-against-bots and --no-bots leave no race to run");
    const std::vector<HumanStroke> all = ReadHumanStrokes(o.strokesFile);
    if (all.empty()) throw std::runtime_error(o.strokesFile.string() + ": holds no strokes");
    std::vector<std::size_t> pool;
    // Holds positions in the full file rather than copies of strokes, so the failure list can
    // still name a drawing by its place there.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (o.gesture.empty() || all[i].gesture == o.gesture) pool.push_back(i);
    if (pool.empty())
        throw std::runtime_error(o.strokesFile.string() + ": holds no strokes of the gesture '" +
                                 o.gesture + "'");
    std::vector<std::size_t> picked;
    // A sample of 0 or less, or one as large as the pool, takes everything. Otherwise multiplying
    // before dividing spreads the picks: 4 out of 10 gives positions 0, 2, 5 and 7.
    if (o.sample <= 0 || o.sample >= static_cast<int>(pool.size())) {
        picked = pool;
    } else {
        // Spread evenly over the file, which lists subject by subject, gesture by gesture.
        for (int k = 0; k < o.sample; ++k)
            picked.push_back(pool[static_cast<std::size_t>(k) * pool.size() /
                                  static_cast<std::size_t>(o.sample)]);
    }
    const StrokeRecorder recorder(content->board, content->board.recording.mainCameraZ);
    std::vector<std::vector<glm::vec3>> strokes;
    std::vector<std::string> gestureOf;
    std::vector<float> widthOf;  // board pixels across
    for (std::size_t i : picked) {
        // Widened before it is fitted, so the board's size limit applies to the stretched drawing.
        const std::vector<glm::vec3> board =
            OnBoard(Widened(all[i].points, o.widen), content->board, o.scale);
        // Starting values far outside the board, so the first point replaces both. The width is
        // taken after fitting, because fitting may shrink a drawing below the requested scale.
        float lo = 1e9f, hi = -1e9f;
        for (const glm::vec3& p : board) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        widthOf.push_back(board.empty() ? 0.0f : hi - lo);
        std::vector<glm::vec3> world = recorder.Record(board);
        // A drawing too small to leave two points on the board builds no legs, as on the board.
        strokes.push_back(std::move(world));
        gestureOf.push_back(all[i].gesture);
    }

    std::vector<Task> tasks;
    for (int level : o.levels) {
        const int walkers =
            content->levels[static_cast<std::size_t>(level - 1)].mapSettings.mapPlayerCount;
        // With all kinds of race switched on, a level for three walkers gets four tasks per stroke
        // (modes 0 to 3), one for two walkers gets three, and one for a single walker only the
        // solo race.
        for (int s = 0; s < static_cast<int>(strokes.size()); ++s) {
            if (o.alone) tasks.push_back({level, s, 0});
            if (walkers > 1 && o.bots) tasks.push_back({level, s, 1});
            if (o.lanes)
                for (int lane = 2; lane <= walkers; ++lane)
                    tasks.push_back({level, s, lane});
        }
    }
    int jobs = o.jobs;
    // hardware_concurrency may return 0 when the count is unknown, so the lower bound gives one
    // worker. The cap of 8 applies only to this automatic choice, not to a number the caller asked
    // for.
    if (jobs <= 0) jobs = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    // More workers than tasks would leave some idle; the inner max keeps the count at 1 or more
    // even for an empty task list.
    jobs = std::min<int>(jobs, static_cast<int>(std::max<std::size_t>(1, tasks.size())));

    const std::vector<PlayabilityRun> runs = RaceAll(content, o, tasks, strokes, jobs);
    // The tallest quarter of the drawings: their legs lift the body highest.
    std::vector<float> heights;
    for (const auto& w : strokes) {
        // An empty drawing keeps 0 for both and so has height 0; otherwise the first point sets
        // the range and later ones extend it.
        float lo = 0.0f, hi = 0.0f;
        for (std::size_t i = 0; i < w.size(); ++i) {
            lo = i ? std::min(lo, w[i].y) : w[i].y;
            hi = i ? std::max(hi, w[i].y) : w[i].y;
        }
        heights.push_back(hi - lo);
    }
    std::vector<float> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    // With 8 drawings the threshold is the height at index 6, so the top two qualify. Drawings
    // level with the threshold count as well, so ties can make the group larger than a quarter.
    const float tallFrom = sorted.empty() ? 0.0f : sorted[sorted.size() * 3 / 4];
    std::vector<bool> tall;
    for (float h : heights)
        tall.push_back(h >= tallFrom);
    if (!o.runsFile.empty()) WriteRuns(o.runsFile, runs, gestureOf);
    const std::vector<LevelSummary> levels =
        Summarise(*content, o.levels, runs, gestureOf, widthOf, tall);
    if (o.json) {
        std::printf("%s\n", ToJson(levels, o, static_cast<int>(strokes.size())).dump(2).c_str());
    } else {
        PrintTables(levels, o, static_cast<int>(strokes.size()), o.lanes);
    }
    if (o.listFailures) {
        std::printf("\n| level | stroke | gesture | failure | progress |\n|---|---|---|---|---|\n");
        for (const PlayabilityRun& r : runs) {
            if (r.mode != 0 || r.finished) continue;
            const auto k = static_cast<std::size_t>(r.stroke);
            // Prints picked[k], the drawing's position in the strokes file, so that it can be
            // found there even when only a sample was raced.
            std::printf("| %d | %zu | %s | %s | %.1f |\n", r.level, picked[k], gestureOf[k].c_str(),
                        FailureName(Classify(r)), r.progress);
        }
    }
    return 0;
}
