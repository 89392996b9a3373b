#pragma once

// For tests that open real windows: without a display the test runs again, itself alone, on a
// virtual one of its own, and that run's result is the test's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/render/run_command.h"

// Without a display the test runs again, itself alone, on a virtual one.
inline bool RunOnVirtualDisplay(std::string* output, int* code) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return false;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    *code = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay() + " '" + self +
                           "' --gtest_filter='" + filter + "'",
                       output);
    return true;
}

// Goes on in this process when it has a display; without one the test runs again on a virtual
// display and that run's result is the test's; without Xvfb the test is skipped.
#define DRAW_ON_A_DISPLAY()                                                 \
    do {                                                                    \
        if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed"; \
        std::string childOutput;                                            \
        int childCode = 0;                                                  \
        if (RunOnVirtualDisplay(&childOutput, &childCode)) {                \
            EXPECT_EQ(childCode, 0) << childOutput;                         \
            return;                                                         \
        }                                                                   \
    } while (false)
