// The device services of the desktop host: vibration, opening addresses, version and quit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/OpenUrl.h"

using namespace engine;

namespace {

// Swaps the global vibrator and URL opener for recording lambdas, feeds them good and bad input,
// and compares what arrived with what should have. Those lambdas hold references to locals, so an
// empty function is handed back before the test returns. One test keeps the real opener and puts a
// script first on PATH to see how the command is started.
TEST(HapticsTest, PulsesReachTheVibratorAndEmptyOnesDoNot) {
    std::vector<int> pulses;
    Haptics::SetVibrator([&](int ms) { pulses.push_back(ms); });
    Haptics::Vibrate(20);
    Haptics::Vibrate(0);
    Haptics::Vibrate(-5);
    Haptics::Vibrate(20);
    Haptics::SetVibrator({});
    Haptics::Vibrate(20);  // the desktop's own: only a log line
    EXPECT_EQ(pulses, (std::vector<int>{20, 20}));
}

TEST(OpenUrlTest, OnlyAddressesReachTheHandler) {
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://play.example.com/store/apps/details?id=a.b", true},
        {"mailto:team@example.com", true},
        {"market://details?id=a.b", true},
        {"", false},
        {"-dangerous", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"no-scheme.example.com", false},
        {"1http://x", false},
    };
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    for (const Case& c : cases) {
        // Emptied for each case, so the size below counts the calls of this address alone: one or
        // none.
        opened.clear();
        EXPECT_EQ(OpenURL(c.address), c.opened) << c.address;
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.address;
        if (c.opened) {
            EXPECT_EQ(opened.front(), c.address);
        }
    }
    SetUrlOpener({});
}

// The real handler is started without a shell: a stand-in xdg-open records the arguments it got.
TEST(OpenUrlTest, TheSystemHandlerGetsTheAddressAsOneArgument) {
    const std::string dir = ::testing::TempDir() + "/fake-xdg";
    mkdir(dir.c_str(), 0755);
    const std::string record = dir + "/args.txt", marker = dir + "/shell-ran";
    // A record left by an earlier run would end the wait below at once and be compared in place of
    // the new one.
    std::remove(record.c_str());
    std::remove(marker.c_str());
    {
        std::ofstream script(dir + "/xdg-open");
        // The script writes its argument count and first argument to a temporary name and then
        // renames it, so the polling loop cannot read a half-written record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << ".tmp'\nmv '" << record
               << ".tmp' '" << record << "'\n";
    }
    chmod((dir + "/xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old path stays behind the new folder because the script itself still needs mv.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    // In a shell the semicolon would end the command and touch would create the marker file.
    const std::string address = "https://example.com/a;touch$IFS" + marker + "&b=$(id)";
    EXPECT_TRUE(OpenURL(address));
    setenv("PATH", oldPath.c_str(), 1);

    std::string got;
    // The handler runs on its own time, so the record is polled for up to 200 x 10 ms, about 2 s.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::ifstream in(record);
        std::stringstream ss;
        ss << in.rdbuf();
        got = ss.str();
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, "1\n" + address + "\n");
    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0) << "a shell ran the address";
}

TEST(ApplicationTest, VersionQuitAndHost) {
    EXPECT_TRUE(Application::isDesktopHost());
    EXPECT_TRUE(std::regex_match(Application::version(), std::regex(R"(\d+\.\d+\.\d+)")))
        << Application::version();
    // Quit() is given no world, yet this one must report the request.
    World world;
    EXPECT_FALSE(world.quitRequested());
    Application::Quit();
    EXPECT_TRUE(world.quitRequested());
}

}  // namespace
