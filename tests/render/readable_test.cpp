// What a player sees, measured on the captured frames of the real program under Xvfb: every label
// of the level and end-of-race screens stands out from what is behind its glyphs by at least the
// 4.5:1 contrast ratio of the web's accessibility guidelines, in a portrait and a landscape window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/render/Picture.h"
#include "tests/render/run_command.h"
#include "tests/render/save_record.h"

namespace {

// The relative luminance of an sRGB colour (0 to 255 a channel), and the contrast ratio of two.
double Luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double Ratio(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Contrast {
    int glyphPixels = 0;
    int samples = 0;
    double low = 0.0;  // the contrast that 95 in 100 samples reach
};

// The label's glyphs are the pixels its letters cover (the program's glyph mask, painted from the
// font's coverage). What is behind them is the ring two pixels out from the glyphs, past their
// anti-aliased edge: the outline, the panel, or the picture when the label has neither. A label
// passes when all but a few stray pixels of that ring stand out from its colour.
Contrast Measure(const test_picture::Picture& pic, const test_picture::Picture& mask, int index,
                 const nlohmann::json& label) {
    Contrast out;
    const double fill =
        Luminance(label["color"][0].get<double>() * 255.0, label["color"][1].get<double>() * 255.0,
                  label["color"][2].get<double>() * 255.0);
    constexpr int kRing = 2;
    const int x0 = std::max(0, static_cast<int>(label["rect"][0].get<double>()) - 40);
    const int y0 = std::max(0, static_cast<int>(label["rect"][1].get<double>()) - 40);
    const int x1 = std::min(
        pic.width,
        static_cast<int>(label["rect"][0].get<double>() + label["rect"][2].get<double>()) + 40);
    const int y1 = std::min(
        pic.height,
        static_cast<int>(label["rect"][1].get<double>() + label["rect"][3].get<double>()) + 40);
    if (x1 <= x0 || y1 <= y0) return out;
    const int w = x1 - x0, h = y1 - y0;
    // Chebyshev distance to the nearest glyph pixel, up to the ring's outer edge.
    std::vector<int> dist(static_cast<size_t>(w) * h, kRing + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (mask.Pixel(x, y).x != index) continue;
            ++out.glyphPixels;
            for (int dy = -kRing; dy <= kRing; ++dy)
                for (int dx = -kRing; dx <= kRing; ++dx) {
                    const int sx = x + dx - x0, sy = y + dy - y0;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    int& d = dist[static_cast<size_t>(sy) * w + sx];
                    d = std::min(d, std::max(std::abs(dx), std::abs(dy)));
                }
        }
    }
    std::vector<double> ratios;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = dist[static_cast<size_t>(y) * w + x];
            if (d != kRing) continue;
            const glm::ivec3 p = pic.Pixel(x + x0, y + y0);
            ratios.push_back(Ratio(fill, Luminance(p.x, p.y, p.z)));
        }
    out.samples = static_cast<int>(ratios.size());
    if (ratios.empty()) return out;
    std::sort(ratios.begin(), ratios.end());
    out.low = ratios[ratios.size() / 20];
    return out;
}

class ReadableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("inkstride-readable-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A content folder holding the shipped content with its own list of levels: the first is
    // scene 1 and the last the game's last level.
    std::string ContentWith(const std::string& name, const std::vector<std::string>& levels) {
        const std::filesystem::path folder = dir / name;
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(INKSTRIDE_CONTENT_DIR))
            if (entry.path().filename() != "scenes.json")
                std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
        nlohmann::json scenes = {{"levels", nlohmann::json::array()}};
        for (const std::string& level : levels)
            scenes["levels"].push_back("levels/" + level);
        std::ofstream(folder / "scenes.json") << scenes.dump();
        return folder.string();
    }

    // A content folder whose only level is Meadow with its finish moved up to `mapEnd`, so a
    // script wins quickly and often.
    std::string ShortMeadow(const std::string& name, double mapEnd) {
        const std::string folder = ContentWith(name, {});
        std::ifstream in(std::filesystem::path(INKSTRIDE_CONTENT_DIR) / "levels" / "meadow.json");
        nlohmann::json level = nlohmann::json::parse(in);
        level["mapSettings"]["mapEnd"] = mapEnd;
        std::ofstream(std::filesystem::path(folder) / "short-meadow.json") << level.dump();
        std::ofstream(std::filesystem::path(folder) / "scenes.json")
            << nlohmann::json{{"levels", {"short-meadow.json"}}}.dump();
        return folder;
    }

    struct Run {
        std::string size;
        std::vector<std::string> moments;
        std::string script = INKSTRIDE_ANY_WINDOW_SCRIPT;
        std::string content;  // empty: the shipped content
        std::string only;     // when set, only the labels whose names start with it (or with
                              // one of its "|"-separated prefixes) are read
        double minPx = 0.0;   // when set, every label's letters at least this many pixels tall
    };
    // The save record (JSON, as inkstride-save writes it) a run starts from, by the run's tag;
    // runs without one start as a new player.
    std::map<std::string, std::string> saves;

    // Plays the runs side by side, then checks every shot of each, with its labels.
    void CheckRuns(const std::vector<Run>& runs) {
        std::vector<std::future<std::pair<int, std::string>>> played;
        for (const Run& run : runs) {
            const std::string tag = Tag(run);
            std::string shots;
            for (const std::string& m : run.moments)
                shots += " --screenshot-at '" + m + ":" + (dir / (tag + "-" + Name(m))).string() +
                         ".png'";
            if (const auto save = saves.find(tag); save != saves.end()) {
                const std::filesystem::path data = dir / ("data-" + tag);
                std::filesystem::create_directories(data);
                std::ofstream(data / "save.json") << save->second;
                std::string out;
                ASSERT_EQ(RunCommand("'" + std::string(INKSTRIDE_SAVE_TOOL) + "' write '" +
                                         (data / "save.json").string() + "' '" +
                                         (data / "gamedata.sav").string() + "'",
                                     &out),
                          0)
                    << out;
            }
            const std::string cmd =
                (run.content.empty() ? "" : "INKSTRIDE_CONTENT_DIR='" + run.content + "' ") +
                "INKSTRIDE_DATA_DIR='" + (dir / ("data-" + tag)).string() +
                "' ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay("2000x2000x24") + " '" +
                INKSTRIDE_PROGRAM + "' --window " + run.size +
                " --stepped-clock --draw-screenshots-only --frames 5400 --seed 3 --script '" +
                run.script + "' --screenshot-labels --quit-after-screenshots" + shots;
            played.push_back(std::async(std::launch::async, [cmd] {
                std::string out;
                const int code = RunCommand(cmd, &out);
                return std::pair{code, out};
            }));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto [code, out] = played[i].get();
            EXPECT_EQ(code, 0) << out;
            if (code == 0) CheckShots(runs[i], out);
        }
    }

    void CheckShots(const Run& run, const std::string& out) {
        const std::string tag = Tag(run);
        for (const std::string& m : run.moments) {
            const std::string png = (dir / (tag + "-" + Name(m))).string() + ".png";
            const test_picture::Picture pic = test_picture::Load(png);
            ASSERT_GT(pic.width, 0) << "no screenshot " << png << "\n" << out;
            const test_picture::Picture mask = test_picture::Load(png + ".glyphs.png");
            ASSERT_EQ(mask.width, pic.width) << "no glyph mask for " << png;
            std::ifstream in(png + ".labels.json");
            const nlohmann::json labels = nlohmann::json::parse(in, nullptr, false);
            ASSERT_TRUE(labels.is_array()) << png;
            int checked = 0, index = 0;
            for (const nlohmann::json& label : labels) {
                ++index;
                // Labels in the middle of a fade are passing through; they are read once shown.
                if (label["color"][3].get<double>() < 0.95) continue;
                if (!Picked(run.only, label["name"].get<std::string>())) continue;
                // A label its clip cuts (a card passing the edge of the case strip's window) is
                // read on the cards wholly inside.
                if (label.contains("clip") && !Inside(label["rect"], label["clip"])) continue;
                const Contrast c = Measure(pic, mask, index, label);
                const std::string what = tag + " " + m + ": " + label["name"].get<std::string>() +
                                         " '" + label["text"].get<std::string>() + "'";
                EXPECT_GT(c.glyphPixels, 0) << what << " shows no glyphs";
                EXPECT_GE(c.low, 4.5) << what << " (" << c.glyphPixels << " glyph pixels, "
                                      << c.samples << " samples)";
                if (run.minPx > 0.0) {
                    EXPECT_GE(label["px"].get<double>(), run.minPx - 0.01) << what << " is small";
                }
                ++checked;
            }
            EXPECT_GT(checked, 0) << tag << " " << m << ": no label on the screen";
        }
    }
    // Whether the screen rectangle `r` lies wholly inside `clip` (both x, y, width, height).
    static bool Inside(const nlohmann::json& r, const nlohmann::json& clip) {
        constexpr double kSlack = 0.5;
        return r[0].get<double>() >= clip[0].get<double>() - kSlack &&
               r[1].get<double>() >= clip[1].get<double>() - kSlack &&
               r[0].get<double>() + r[2].get<double>() <=
                   clip[0].get<double>() + clip[2].get<double>() + kSlack &&
               r[1].get<double>() + r[3].get<double>() <=
                   clip[1].get<double>() + clip[3].get<double>() + kSlack;
    }
    // Whether a label's name starts with one of the "|"-separated prefixes of `only` (an empty
    // `only` takes every label).
    static bool Picked(const std::string& only, const std::string& name) {
        std::size_t from = 0;
        while (true) {
            const std::size_t bar = only.find('|', from);
            const std::string prefix = only.substr(from, bar - from);
            if (name.rfind(prefix, 0) == 0) return true;
            if (bar == std::string::npos) return false;
            from = bar + 1;
        }
    }
    // A name of its own for each run of a test (its data folder and shots): the size, the content
    // and the script.
    static std::string Tag(const Run& run) {
        return run.size +
               (run.content.empty()
                    ? ""
                    : "-" + std::filesystem::path(run.content).filename().string()) +
               "-" + std::filesystem::path(run.script).stem().string();
    }
    static std::string Name(const std::string& moment) {
        std::string n = moment;
        std::replace(n.begin(), n.end(), '.', '_');
        return n;
    }

    std::filesystem::path dir;
};

// Before the race (the status line and the balance), the countdown's first number, the race
// (level numbers) and the winner's end screen (the placing, the offers, the buttons).
const std::vector<std::string> kMoments = {"2.2", "Countdown", "9", "NextButton"};

TEST_F(ReadableTest, LevelAndEndScreenLabelsStandOutInPortraitAndLandscape) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    CheckRuns({{"540x960", kMoments, INKSTRIDE_ANY_WINDOW_SCRIPT, "", ""},
               {"1920x1080", kMoments, INKSTRIDE_ANY_WINDOW_SCRIPT, "", ""}});
}

// The loser's end screen (a stub of a leg left behind by Duel's bot, the level not the last)
// and the last level's end screen with its message over the photo (Meadow won as the only
// level of the list), portrait and landscape: the shortest courses, each shot taken the first
// frame its button shows.
TEST_F(ReadableTest, TheLosersAndTheLastLevelsEndScreensStandOut) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string lost = ContentWith("lost", {"duel.json", "meadow.json"});
    const std::string last = ContentWith("last", {"meadow.json"});
    std::vector<Run> runs;
    for (const std::string size : {"540x960", "1920x1080"}) {
        runs.push_back({size, {"RetryButton"}, INKSTRIDE_STUB_LEG_SCRIPT, lost, ""});
        runs.push_back({size, {"Level1Button"}, INKSTRIDE_ANY_WINDOW_SCRIPT, last, ""});
    }
    CheckRuns(runs);
}

// The review question after the third win of a run, over the dimmed end screen, portrait and
// landscape: Meadow, shortened, is the only level, so its LEVEL 1 button plays it again.
TEST_F(ReadableTest, TheReviewQuestionStandsOut) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string content = ShortMeadow("review", 12.0);
    std::vector<Run> runs;
    for (const std::string size : {"540x960", "1920x1080"})
        runs.push_back({size, {"ReviewRateButton"}, INKSTRIDE_REVIEW_SCRIPT, content, "Review"});
    CheckRuns(runs);
}

// On the smallest phone screen, 360 x 640, every label of the level, the end screen and the case
// screens (their cards on the strip with the skins' names, the hints, the buttons) is at least 14
// pixels tall, and reads.
TEST_F(ReadableTest, EveryLabelIsAtLeastFourteenPixelsTallOnASmallPhone) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    CheckRuns({{"360x640", kMoments, INKSTRIDE_ANY_WINDOW_SCRIPT, "", "", 14.0},
               {"360x640",
                {"CoinCaseOpenButton", "SkinCaseOpenButton"},
                INKSTRIDE_CASES_SCRIPT,
                "",
                "CoinCase|SkinCase|CaseItemLabel",
                14.0}});
}

// The case screens in a wide window, where the cards stand side by side and the open cases keep
// their phone's measures: the cards, both open cases with their strips and the list of what
// they hold read at 14 pixels or more at 1280 x 720.
TEST_F(ReadableTest, TheCaseScreensReadInAWideWindow) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    CheckRuns({{"1280x720",
                {"CoinCaseCardButton", "CoinCaseOpenButton", "SkinCaseOpenButton"},
                INKSTRIDE_CASES_SCRIPT,
                "",
                "CoinCase|SkinCase|CaseItemLabel|CaseBalance|CaseInfoButton",
                14.0}});
}

// The loading scene's title, line and progress label over its sky and meadow, on the smallest
// phone (at least 14 pixels tall) and in landscape: its first frame.
TEST_F(ReadableTest, TheLoadingSceneReads) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    CheckRuns(
        {{"360x640", {"Tagline"}, INKSTRIDE_ANY_WINDOW_SCRIPT, "", "Title|Tagline|Loading", 14.0},
         {"1920x1080",
          {"Tagline"},
          INKSTRIDE_ANY_WINDOW_SCRIPT,
          "",
          "Title|Tagline|Loading",
          14.0}});
}

// On the first start in landscape the consent question stands beside the loading scene's
// title and line: both read, the question's texts at least 14 pixels tall at 1280x720.
TEST_F(ReadableTest, TheFirstStartQuestionAndTheTitleReadSideBySideInLandscape) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    CheckRuns({{"1280x720",
                {"ConsentBody"},
                INKSTRIDE_ANY_WINDOW_SCRIPT,
                "",
                "Title|Tagline|ConsentTitle|ConsentBody|ConsentPersonalised|ConsentGeneral",
                14.0}});
}

// SKINS with every skin of the catalogue owned, on its first page (sixteen cards, one leg skin
// and one body skin equipped) and on its second, on the smallest phone and in landscape: the
// cards' names, their EQUIP and UNEQUIP, the page number and the balance.
TEST_F(ReadableTest, TheSkinsPagesRead) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    nlohmann::json save = FreshSaveRecord(5000.0);
    save["currentLegSkin"] = 1003;
    save["currentBodySkin"] = 2006;
    std::vector<long long> owned;
    for (long long id = 1001; id <= 1009; ++id)
        owned.push_back(id);
    for (long long id = 2001; id <= 2009; ++id)
        owned.push_back(id);
    save["boughtItems"] = {{"items", owned}, {"capacity", 32}, {"version", owned.size()}};
    std::vector<Run> runs;
    // A wide window lays the page out in two rows of eight; at 1280x720 it still reads at 14 px.
    for (const std::string size : {"360x640", "1920x1080", "1280x720"}) {
        runs.push_back({size,
                        {"SkinsPageText", "4.5"},
                        INKSTRIDE_SKINS_SCRIPT,
                        "",
                        "SkinsPage|SkinsBalance|SkinsScreen|Name|ItemButton",
                        size == "1920x1080" ? 0.0 : 14.0});
        saves[Tag(runs.back())] = save.dump();
    }
    CheckRuns(runs);
}

// The share of pixels of two pictures of one size whose channels all differ by at most `tolerance`.
double SameShare(const test_picture::Picture& a, const test_picture::Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 0.0;
    size_t same = 0;
    const size_t n = static_cast<size_t>(a.width) * a.height;
    for (size_t i = 0; i < n; ++i) {
        bool close = true;
        for (int c = 0; c < 3; ++c)
            close = close && std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) <= tolerance;
        same += close ? 1 : 0;
    }
    return static_cast<double>(same) / static_cast<double>(n);
}

// The phone's GL (OpenGL ES 3.0) draws what desktop GL draws: the render-check scene, and a level
// with its shadows, sky and labels before the race.
TEST_F(ReadableTest, TheGlesPathDrawsWhatTheDesktopPathDraws) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    struct Run {
        std::string name, args;
        double share;
    } runs[] = {
        {"check", "--demo render-check --frames 45 --screenshot-at 0.4:", 0.995},
        {"level",
         "--frames 200 --seed 3 --script '" + std::string(INKSTRIDE_ANY_WINDOW_SCRIPT) +
             "' --screenshot-at 2.5:",
         0.97},
    };
    for (const Run& run : runs) {
        test_picture::Picture pics[2];
        for (int gles = 0; gles < 2; ++gles) {
            const std::string png =
                (dir / (run.name + (gles ? "-gles" : "-core") + ".png")).string();
            const std::string cmd = "INKSTRIDE_DATA_DIR='" +
                                    (dir / ("data-" + run.name + std::to_string(gles))).string() +
                                    "' ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay() + " '" +
                                    INKSTRIDE_PROGRAM +
                                    "' --verbose --stepped-clock --draw-screenshots-only " +
                                    (gles ? "--gles " : "") + run.args + "'" + png + "'";
            std::string out;
            ASSERT_EQ(RunCommand(cmd, &out), 0) << out;
            EXPECT_NE(out.find(gles ? "OpenGL ES" : "Core Profile"), std::string::npos) << out;
            pics[gles] = test_picture::Load(png);
            ASSERT_GT(pics[gles].width, 0) << png;
        }
        EXPECT_GE(SameShare(pics[0], pics[1], 10), run.share) << run.name;
    }
}

}  // namespace
