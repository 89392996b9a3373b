// The recorded play-through of level 1, replayed by the real program: from the
// first start (consent dialog) through the loading scene to a stroke drawn
// with the mouse on the board, the race, and the placing text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/render/run_command.h"

namespace {

class PlaythroughTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("inkstride-playthrough-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A fresh data folder with the sound and music switches as the settings screen stores them.
    void SetSwitches(int sound, int music) {
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "preferences.json")
            << nlohmann::json{{"sound", sound}, {"music", music}}.dump();
    }

    nlohmann::json Play(const std::string& launcher, const std::string& extra,
                        const std::string& script = INKSTRIDE_SCRIPT, int frames = 1500,
                        std::string* output = nullptr) {
        const std::string report = (dir / "report.json").string();
        const std::string cmd = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' " + launcher +
                                " '" + INKSTRIDE_PROGRAM + "' --frames " + std::to_string(frames) +
                                " --seed 3 --script '" + script + "' --report '" + report + "' " +
                                extra;
        std::string out;
        const int code = RunCommand(cmd, &out);
        EXPECT_EQ(code, 0) << out;
        if (output) *output = out;
        std::ifstream in(report);
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::filesystem::path dir;
};

TEST_F(PlaythroughTest, DrawnLoopWinsLevelOneHeadless) {
    const nlohmann::json r = Play("", "--headless");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], 1);
    EXPECT_EQ(r["gameState"], "Ended");
    EXPECT_EQ(r["placement"], "----------------------- \n #1 PLACE \n-------------------");
    EXPECT_EQ(r["timeScale"], 0.0);
}

TEST_F(PlaythroughTest, WatchingTheBonusAdvertPaysAndTheNextLevelOpens) {
    // The same race without the advert tells how many coins level 1 gave.
    const nlohmann::json plain = Play("", "--headless");
    ASSERT_FALSE(plain.is_discarded());
    const int coins = plain["coinsCollectedThisLevel"];
    ASSERT_GT(coins, 0);
    EXPECT_EQ(plain["playerCoins"], coins);
    std::filesystem::remove_all(dir / "data");

    const nlohmann::json r = Play("", "--headless", INKSTRIDE_BONUS_SCRIPT, 2100);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], 2);
    EXPECT_EQ(r["levelLeftOffIndex"], 2);
    EXPECT_EQ(r["gameState"], "Pre");
    // The race's coins, then (bonus + 1) times them for the advert; the bonus is at least 2.
    const float balance = r["playerCoins"];
    EXPECT_GE(balance, 4.0f * static_cast<float>(coins));
    EXPECT_EQ(static_cast<int>(balance) % coins, 0);
}

TEST_F(PlaythroughTest, SameRunInTheWindowWithScreenshots) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string shots[] = {(dir / "hint.png").string(), (dir / "race.png").string(),
                                 (dir / "end.png").string()};
    // The GL driver and the bus library keep allocations the leak checker would report.
    const nlohmann::json r =
        Play("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
             "--stepped-clock --draw-screenshots-only --screenshot-at 1.5:'" + shots[0] +
                 "' --screenshot-at 9:'" + shots[1] + "' --screenshot-at 24:'" + shots[2] + "'");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["gameState"], "Ended");
    EXPECT_EQ(r["placement"], "----------------------- \n #1 PLACE \n-------------------");
    // The game keeps the display on while it runs.
    EXPECT_EQ(r["screenSaverAllowed"], false);
    for (const std::string& shot : shots)
        EXPECT_GT(std::filesystem::file_size(shot), 1000u) << shot;
}

// The window as a player runs it, on the wall clock: what it shows depends on how fast the
// machine draws, so only a clean exit and the screenshots are checked.
TEST_F(PlaythroughTest, OnTheWallClockTheWindowRunsAndExitsCleanly) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string shots[] = {(dir / "early.png").string(), (dir / "later.png").string()};
    std::string out;
    const nlohmann::json r = Play("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
                                  "--quit-after-screenshots --screenshot-at 1:'" + shots[0] +
                                      "' --screenshot-at 3:'" + shots[1] + "'",
                                  INKSTRIDE_SCRIPT, 1500, &out);
    ASSERT_FALSE(r.is_discarded()) << out;
    EXPECT_LT(r["frames"], 1500) << "ended on its screenshots";
    for (const std::string& shot : shots)
        EXPECT_GT(std::filesystem::file_size(shot), 1000u) << shot;
}

// Drawing only the frames of the screenshots changes nothing in them: the frames between are
// played all the same, unseen.
TEST_F(PlaythroughTest, DrawingOnlyTheScreenshotFramesDrawsTheSamePictures) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    std::string pictures[2];
    for (int only = 0; only < 2; ++only) {
        std::filesystem::remove_all(dir / "data");
        const std::string shot = (dir / ("shot" + std::to_string(only) + ".png")).string();
        Play("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
             std::string("--window 270x480 --stepped-clock ") +
                 (only ? "--draw-screenshots-only " : "") + "--screenshot-at 2.4:'" + shot + "'",
             INKSTRIDE_SCRIPT, 150);
        std::ifstream in(shot, std::ios::binary);
        pictures[only].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(pictures[0].size(), 1000u);
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the screenshots differ";
}

// The loop drawn with a finger in the window: the touches reach the board though the
// desktop board also reads the mouse, and the player's walker gets its legs.
TEST_F(PlaythroughTest, ATouchStrokeInTheWindowGivesTheWalkerLegs) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string shot = (dir / "legs.png").string();
    const nlohmann::json r =
        Play("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
             "--stepped-clock --draw-screenshots-only --screenshot-at 7:'" + shot + "'",
             INKSTRIDE_TOUCH_SCRIPT, 480);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], 1);
    EXPECT_EQ(r["playerReady"], true);
    EXPECT_EQ(r["gameState"], "Playing");
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

// Settings played as a player would from a first start: answer the advert question, open
// settings with the gear, switch vibration off, sign in, close and open again. The desktop
// services make the player's profile in the cloud folder; the preference file holds 0.
TEST_F(PlaythroughTest, SettingsSwitchVibrationOffAndSignIn) {
    const nlohmann::json r = Play("", "--headless", INKSTRIDE_SETTINGS_SCRIPT, 400);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["openScreens"], nlohmann::json::array({"SettingsScreen"}));
    const std::string line = r.value("settingsSignedInAs", "");
    EXPECT_EQ(line.rfind("Signed in as ", 0), 0u) << line;
    EXPECT_GT(line.size(), std::string("Signed in as ").size()) << "a display name";
    EXPECT_EQ(r["settingsVibration"], false);
    EXPECT_EQ(r["vibration"], 0);

    std::ifstream prefs(dir / "data" / "preferences.json");
    const nlohmann::json stored = nlohmann::json::parse(prefs, nullptr, false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["vibration"], 0);
    std::ifstream profile(dir / "data" / "cloud" / "profile.json");
    const nlohmann::json player = nlohmann::json::parse(profile, nullptr, false);
    ASSERT_TRUE(player.is_object());
    EXPECT_EQ("Signed in as " + player.value("displayName", std::string("?")), line);

    // The next start signs in silently with that profile: settings say so at once.
    const std::string reopen = (dir / "reopen.json").string();
    std::ofstream(reopen) << R"([{"t": 0.5, "type": "wait", "target": "SettingsButton"},
                                 {"t": 0.6, "type": "click", "target": "SettingsButton"}])";
    const nlohmann::json again = Play("", "--headless", reopen, 120);
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(again["settingsSignedInAs"], line);
}

// --- sound ---

// The cues of one sound in a run's report, in order.
std::vector<nlohmann::json> CuesOf(const nlohmann::json& report, const std::string& sound) {
    std::vector<nlohmann::json> out;
    for (const auto& c : report["sounds"])
        if (c["sound"] == sound) out.push_back(c);
    return out;
}

TEST_F(PlaythroughTest, SoundsFollowTheRaceFrameByFrameHeadless) {
    const nlohmann::json r = Play("", "--headless");
    ASSERT_FALSE(r.is_discarded());
    ASSERT_EQ(r["gameState"], "Ended");
    EXPECT_EQ(r["soundDevice"], "");  // headless opens no device
    // Without a device the stream still runs on the frame clock: 800 samples a frame at 48 kHz,
    // and each sound starts at the beginning of the frame after the one that asked for it.
    for (const auto& c : r["sounds"])
        EXPECT_EQ(c["outputSample"].get<long long>(), (c["frame"].get<long long>() - 1) * 800)
            << c.dump();

    const auto ticks = CuesOf(r, "countdownTick");
    const auto go = CuesOf(r, "countdownGo");
    ASSERT_EQ(ticks.size(), 3u);
    ASSERT_EQ(go.size(), 1u);
    // "3", "2", "1", "0" at 0.7 s steps of game time: 42 frames.
    EXPECT_EQ(ticks[1]["frame"].get<int>() - ticks[0]["frame"].get<int>(), 42);
    EXPECT_EQ(ticks[2]["frame"].get<int>() - ticks[1]["frame"].get<int>(), 42);
    EXPECT_EQ(go[0]["frame"].get<int>() - ticks[2]["frame"].get<int>(), 42);
    // One stroke, one leg swap, before the countdown; steps only once the walker walks.
    const auto swaps = CuesOf(r, "legSwap");
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_LT(swaps[0]["frame"], ticks[0]["frame"]);
    const auto steps = CuesOf(r, "legStep");
    ASSERT_GT(steps.size(), 10u);
    EXPECT_GT(steps[0]["frame"], go[0]["frame"]);
    // A coin sound for every coin picked; the win sting as the race ends; then the count into
    // the balance ticks once a coin (up to 16).
    const int coins = r["coinsCollectedThisLevel"];
    ASSERT_GT(coins, 0);
    EXPECT_EQ(CuesOf(r, "coinPickup").size(), static_cast<std::size_t>(coins));
    const auto win = CuesOf(r, "winSting");
    ASSERT_EQ(win.size(), 1u);
    EXPECT_TRUE(CuesOf(r, "loseSting").empty());
    const auto counts = CuesOf(r, "coinCount");
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(std::min(coins, 16)));
    ASSERT_FALSE(counts.empty());
    EXPECT_GT(counts.front()["frame"], win[0]["frame"]);
    // The consent dialog's button clicked.
    EXPECT_FALSE(CuesOf(r, "buttonClick").empty());
}

TEST_F(PlaythroughTest, TheAdvertRewardSoundsAndTheSoundSwitchSilencesEffects) {
    const nlohmann::json r = Play("", "--headless", INKSTRIDE_BONUS_SCRIPT, 2100);
    ASSERT_FALSE(r.is_discarded());
    ASSERT_EQ(r["scene"], 2);
    const auto reward = CuesOf(r, "advertReward");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_GT(reward[0]["frame"], CuesOf(r, "winSting").at(0)["frame"]);

    SetSwitches(0, 1);
    const nlohmann::json quiet = Play("", "--headless", INKSTRIDE_BONUS_SCRIPT, 2100);
    ASSERT_FALSE(quiet.is_discarded());
    EXPECT_EQ(quiet["scene"], 2);  // the same game, without a sound
    // No effect at all (and, without a device, no music either).
    EXPECT_TRUE(quiet["sounds"].empty()) << quiet["sounds"].dump();
}

// The disk audio driver writes what the device would play: 16-bit stereo at the report's rate.
// Before the stream begins, the file holds the silence SDL writes while it opens the device
// paused (a block or so, however many the audio thread wrote before the game started it);
// lead is that much, so that positions here are the stream's, as the report gives them.
struct DiskOutput {
    std::vector<std::int16_t> samples;
    int rate = 48000;
    long long lead = 0;
    long long Frames() const { return static_cast<long long>(samples.size()) / 2 - lead; }
    // RMS of both channels over [from, from + seconds) of the stream, in full-scale units.
    double Rms(long long from, double seconds) const {
        const long long to =
            std::min(Frames(), from + static_cast<long long>(seconds * rate)) + lead;
        from = std::max(0LL, from) + lead;
        if (to <= from) return 0.0;
        double sum = 0.0;
        for (long long i = from * 2; i < to * 2; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>((to - from) * 2)) / 32768.0;
    }
    int Peak() const {
        int peak = 0;
        for (std::int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }
};

DiskOutput ReadDiskOutput(const std::filesystem::path& file, const nlohmann::json& report) {
    DiskOutput out;
    out.rate = report.value("soundRate", 48000);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.samples.resize(bytes.size() / 2);
    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
    // The first sound heard is the earliest cue: the silence before it in the file, less the
    // stream's own before it, is the lead (to within the few samples a sound may start at zero).
    long long first = -1;
    for (const auto& c : report.value("sounds", nlohmann::json::array()))
        if (c.value("outputSample", -1LL) >= 0 && (first < 0 || c["outputSample"] < first))
            first = c["outputSample"];
    const auto heard =
        std::find_if(out.samples.begin(), out.samples.end(), [](std::int16_t v) { return v != 0; });
    if (first >= 0 && heard != out.samples.end())
        out.lead = std::max(0LL, (heard - out.samples.begin()) / 2 - first);
    return out;
}

class SoundWindowTest : public PlaythroughTest {
  protected:
    void SetUp() override {
        PlaythroughTest::SetUp();
        if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    }
    // A run in the window with the given audio driver, writing to dir/audio.raw. On the stepped
    // clock the device plays in step with the frames, so the run goes flat out and the file
    // holds the same sound at any speed of the machine; the disk driver's own wait for the
    // time a block lasts is off (SDL_DISKAUDIODELAY=0).
    nlohmann::json PlayWithDriver(const std::string& driver, int frames, std::string* output,
                                  const std::string& env = "") {
        return Play(env + " SDL_AUDIODRIVER=" + driver +
                        " SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE='" + (dir / "audio.raw").string() +
                        "' ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
                    "--stepped-clock --draw-screenshots-only", INKSTRIDE_SCRIPT, frames, output);
    }
};

TEST_F(SoundWindowTest, TheRaceIsHeardAtItsEventsAndSilentBetweenWithTheMusicOff) {
    SetSwitches(1, 0);
    std::string log;
    const nlohmann::json r = PlayWithDriver("disk", 1500, &log);
    ASSERT_FALSE(r.is_discarded());
    ASSERT_EQ(r["gameState"], "Ended");
    ASSERT_EQ(r["soundDevice"], "disk");
    EXPECT_TRUE(CuesOf(r, "music").empty());
    const DiskOutput out = ReadDiskOutput(dir / "audio.raw", r);
    ASSERT_GT(out.Frames(), out.rate * 15) << log;
    EXPECT_LT(out.lead, out.rate / 2) << "silence before the stream";

    // Each event is heard where its sound landed in the output; before the countdown's first
    // tick and between its ticks (the walker still hangs, the music is off) it is silent.
    for (const char* sound : {"countdownTick", "countdownGo", "coinPickup", "winSting"}) {
        const auto cues = CuesOf(r, sound);
        ASSERT_FALSE(cues.empty()) << sound;
        for (const auto& c : cues) {
            const long long at = c["outputSample"];
            ASSERT_GE(at, 0) << c.dump();
            EXPECT_GT(out.Rms(at, 0.05), 0.05) << c.dump();
        }
    }
    const auto ticks = CuesOf(r, "countdownTick");
    ASSERT_EQ(ticks.size(), 3u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const long long at = ticks[i]["outputSample"];
        EXPECT_LT(out.Rms(at - out.rate / 4, 0.2), 0.002) << "before tick " << i;
        EXPECT_GT(out.Rms(at, 0.05), 20.0 * out.Rms(at - out.rate / 4, 0.2)) << "tick " << i;
        // The ticks are 0.7 s apart in the output as in the game (the device plays in step with
        // the frames: to within its block of 10 ms).
        if (i > 0) {
            const double apart =
                static_cast<double>(at - ticks[i - 1]["outputSample"].get<long long>()) / out.rate;
            EXPECT_NEAR(apart, 0.7, 0.011) << "tick " << i;
        }
    }
}

TEST_F(SoundWindowTest, MusicAloneWhenEffectsAreOffAndSilenceWhenBothAre) {
    SetSwitches(0, 1);
    std::string log;
    const nlohmann::json music = PlayWithDriver("disk", 300, &log);
    ASSERT_FALSE(music.is_discarded());
    const auto cues = music["sounds"];
    ASSERT_EQ(cues.size(), 1u) << cues.dump();
    EXPECT_EQ(cues[0]["sound"], "music");
    const DiskOutput withMusic = ReadDiskOutput(dir / "audio.raw", music);
    const long long from = cues[0]["outputSample"];
    EXPECT_GT(withMusic.Rms(from + withMusic.rate * 3 / 2, 1.5), 0.01) << log;

    SetSwitches(0, 0);
    const nlohmann::json none = PlayWithDriver("disk", 300, &log);
    ASSERT_FALSE(none.is_discarded());
    EXPECT_TRUE(none["sounds"].empty());
    const DiskOutput silent = ReadDiskOutput(dir / "audio.raw", none);
    EXPECT_GT(silent.Frames(), silent.rate * 3);
    EXPECT_EQ(silent.Peak(), 0);
}

TEST_F(SoundWindowTest, NoDeviceGivesOneWarningAndTheGamePlaysOn) {
    // A driver that does not exist, and ALSA without a usable configuration (as on a machine
    // without sound), which must not print the library's own error lines.
    const std::pair<std::string, std::string> runs[] = {
        {"no-such-driver", ""}, {"alsa", "ALSA_CONFIG_PATH=/no/such/alsa.conf"}};
    for (const auto& [driver, env] : runs) {
        SCOPED_TRACE(driver);
        std::filesystem::remove_all(dir / "data");  // a first start each time
        std::string log;
        const nlohmann::json r = PlayWithDriver(driver, 120, &log, env);
        ASSERT_FALSE(r.is_discarded());
        EXPECT_EQ(r["frames"], 120);
        EXPECT_EQ(r["soundDevice"], "");
        const auto warning = log.find("no audio device");
        EXPECT_NE(warning, std::string::npos) << log;
        EXPECT_EQ(log.find("no audio device", warning + 1), std::string::npos) << "once: " << log;
        EXPECT_NE(log.find("the game plays on without sound"), std::string::npos) << log;
        EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
        // The game went on past the consent click to the level.
        EXPECT_EQ(r["scene"], 1);
        EXPECT_FALSE(r["sounds"].empty());
    }
}

}  // namespace
