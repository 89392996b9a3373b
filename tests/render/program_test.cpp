// The program's command line: bad input gets one clear line and exit code 2, no display gets a
// pointer to --headless, and a script plays clicks and drags into the canvas.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// What one run of the program left behind: its exit code and everything it printed.
struct ProgramRun {
    // Stays -1 when the shell could not be started, and is set to -1 again when the run did not
    // end by a normal exit, so it matches none of the codes the tests expect.
    int code = -1;
    std::string output;
};

// Each run gets a data folder of its own: the game locks its data folder, and a copy started
// while another test's copy holds the default one would say so on an extra line.
std::string FreshDataFolder() {
    std::string dir = ::testing::TempDir() + "/program-data-XXXXXX";
    return mkdtemp(dir.data()) ? dir : std::string();
}

ProgramRun Program(const std::string& args, const std::string& env = "") {
    const std::string cmd = "INKSTRIDE_DATA_DIR='" + FreshDataFolder() + "' " + env + " '" +
                            std::string(INKSTRIDE_PROGRAM) + "' " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p))
        r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is handed to a program. Empty text still makes a file, which the empty font case needs.
    std::ofstream(path) << text;
    return path;
}

TEST(ProgramTest, BadInputGetsOneClearLineAndExitCodeTwo) {
    const std::string notJson = WriteFile("broken.json", "[{\"t\": 0.1, ");
    const std::string badKey = WriteFile("badkey.json", R"([{"t":0,"type":"key","key":"Q"}])");
    const std::string noTarget = WriteFile(
        "notarget.json",
        R"([{"t":0.05,"type":"mouse_move","x":1,"y":1},{"t":0.1,"type":"click","target":"Nope"}])");
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--frames ten", "--frames wants a whole number"},
        {"--window 12", "--window wants WIDTHxHEIGHT"},
        {"--screenshot-at soon.png", "--screenshot-at wants SECONDS:FILE.png"},
        {"--screenshot-at nan:a.png", "--screenshot-at wants SECONDS:FILE.png"},
        {"--screenshot-at inf:a.png", "--screenshot-at wants SECONDS:FILE.png"},
        {"--headless --script " + notJson, "is not valid JSON"},
        {"--headless --script /no/such/script.json", "cannot open the script file"},
        {"--headless --script " + badKey, "script event 1: has the unknown key \"Q\""},
        {"--headless --demo render-check --frames 30 --script " + noTarget,
         "script event 2 (click at 0.10 s): there is no active UI element named 'Nope'"},
        {"--headless --font /no/such/font.ttf", "cannot read the font file '/no/such/font.ttf'"},
        {"--headless --font " + WriteFile("empty.ttf", ""), "the file is empty"},
        {"--headless --font " +
             WriteFile("cut.ttf", std::string("\0\1\0\0\0\x14", 6) + std::string(200, 'x')),
         "table directory is cut short"},
        {"--headless --font /dev/zero", "larger than a font can be"},
        {"--headless --font " + ::testing::TempDir(), "it is not a file"},
        {"--headless --script /dev/zero", "is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Program(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n"
                                                                         << r.output;
    }
}

TEST(ProgramTest, WithoutADisplayItPointsToHeadless) {
    const ProgramRun r =
        Program("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    // Code 1 keeps a missing display apart from bad input, which gives 2.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("run with --headless"), std::string::npos) << r.output;
}

TEST(ProgramTest, HeadlessScriptClicksAndDragsByTheRealClock) {
    // The button's middle is found by name; the slider is pressed near its right end on the
    // virtual 540 x 960 screen (its bar spans x 81..459 at y 269..307).
    const std::string script = WriteFile("play.json", R"([
        {"t": 0.10, "type": "click", "target": "Button"},
        {"t": 0.30, "type": "mouse_down", "x": 120, "y": 288},
        {"t": 0.35, "type": "mouse_move", "x": 440, "y": 288},
        {"t": 0.40, "type": "mouse_up"}
    ])");
    // At 60 frames a second, 40 frames last about 0.67 s, past the script's last event at 0.40 s.
    const ProgramRun r = Program("--headless --verbose --demo render-check --frames 40 --script " +
                                 script + " --screenshot-at 0.2:unused.png");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("screenshots are skipped without a window"), std::string::npos);
    EXPECT_NE(r.output.find("render check: button clicked"), std::string::npos) << r.output;
    // The press sets the value under the pointer, the drag moves it on, and it stays in range.
    EXPECT_NE(r.output.find("render check: slider at 0.1"), std::string::npos) << r.output;
    // By the bar's span, the press at x 120 lies (120 - 81) / 378, about 0.10 along, and the move
    // to 440 lies 359 / 378, about 0.95. Only the first decimal is matched.
    EXPECT_NE(r.output.find("render check: slider at 0.9"), std::string::npos) << r.output;
}

}  // namespace
