// Runs a shell command for the tests that drive the real program, gathering what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

// The command's exit code (-1 when it did not exit normally); its output and errors are added
// to *output.
inline int RunCommand(const std::string& cmd, std::string* output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p))
        *output += buf.data();
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef INKSTRIDE_OWN_DISPLAY
// Whether a virtual X server can be started for the window tests.
inline bool HaveVirtualDisplay() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The start of a shell command that runs the rest of it on an X server of its own with a screen
// of the given size (WIDTHxHEIGHTxDEPTH); many may run at once. Environment settings for the
// program go before it: "A=1 " + OnOwnDisplay() + " 'program' ...".
inline std::string OnOwnDisplay(const std::string& screen = "1280x1024x24") {
    return std::string("'") + INKSTRIDE_OWN_DISPLAY + "' " + screen;
}
#endif
