// The cloud part: sign-in results, cloud reads and writes, and the cover screenshot.

#include <gtest/gtest.h>

#include <stb_image.h>

#include "engine/platform/ScreenCapture.h"
#include "tests/data/DataFixture.h"

namespace {

using engine::LogLevel;
using engine::SavedGameRequestStatus;
using engine::SignInStatus;

using CloudPart = DataFixture;

// Collects what a read callback delivers. `called` is needed because the default status,
// `TimeoutError`, is also the status the "open fails" case expects, so the status alone could not
// show that the callback ran.
struct CloudRead {
    bool called = false;
    SavedGameRequestStatus status = SavedGameRequestStatus::TimeoutError;
    std::optional<std::vector<std::uint8_t>> bytes;
};

TEST_F(CloudPart, SignInResultsAreRecordedLoggedAndAnnouncedOnce) {
    const std::pair<SignInStatus, const char*> cases[] = {
        {SignInStatus::Success, "@Google Save Games: Sign in status: Success"},
        {SignInStatus::InternalError, "@Google Save Games: Sign in status: InternalError"},
        {SignInStatus::Canceled, "@Google Save Games: Sign in status: Canceled"},
    };
    int announced = 0;
    cloud->OnSignInStatusChanged.Add(this, [&] { ++announced; });
    // One result is used up per sign-in, in this order, so the list must match `cases`: the silent
    // sign-in takes the first, and the two manual ones take the rest.
    services->signInResults = {SignInStatus::Success, SignInStatus::InternalError,
                               SignInStatus::Canceled};
    runner.Step(1.0 / 60);  // first frame: silent sign-in
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) cloud->ManualAuthenticate();
        runner.Step(1.0 / 60);  // the answer arrives on the main loop
        EXPECT_EQ(cloud->signInStatus, cases[i].first);
        EXPECT_EQ(LogLines(LogLevel::Info, cases[i].second), 1);
        // The running total catches a repeated announcement as well as a missing one: after the
        // third answer `i` is 2 and the count must be 3.
        EXPECT_EQ(announced, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(services->signInModes.front(), engine::SignInMode::Silent);
    EXPECT_TRUE(cloud->toastString.empty());  // no toasts on the desktop
}

TEST_F(CloudPart, ReadsHandOnBytesOnlyOnSuccess) {
    services->slots["slot"].data = {4, 5, 6};
    services->slots["empty"].data = {};
    struct Case {
        const char* what;
        std::string slot;
        // Results queued for the fake service's open and read steps; an empty queue lets that step
        // succeed.
        std::deque<SavedGameRequestStatus> open, read;
        SavedGameRequestStatus status;
        // An empty slot must give an engaged optional holding an empty vector, while a failure
        // gives `nullopt`, so callers can tell the two apart.
        std::optional<std::vector<std::uint8_t>> bytes;
        int reads;
    };
    const Case cases[] = {
        {"success",
         "slot",
         {},
         {},
         SavedGameRequestStatus::Success,
         std::vector<std::uint8_t>{4, 5, 6},
         1},
        {"empty bytes",
         "empty",
         {},
         {},
         SavedGameRequestStatus::Success,
         std::vector<std::uint8_t>{},
         1},
        {"open fails",
         "slot",
         {SavedGameRequestStatus::TimeoutError},
         {},
         SavedGameRequestStatus::TimeoutError,
         std::nullopt,
         0},
        {"read fails",
         "slot",
         {},
         {SavedGameRequestStatus::InternalError},
         SavedGameRequestStatus::InternalError,
         std::nullopt,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both queues are replaced for each case, so a result left unused by one case cannot reach
        // the next.
        services->openResults = c.open;
        services->readResults = c.read;
        // The fake's counter runs on across cases, so only the difference counts: the first three
        // cases add 1, 1 and 0, and the fourth must add 1 of its own.
        const int readsBefore = services->readCalls;
        CloudRead got;
        cloud->GetGameDataFromGoogleServers(c.slot, [&](SavedGameRequestStatus s, auto bytes) {
            got = {true, s, std::move(bytes)};
        });
        EXPECT_FALSE(got.called);  // never inside the call
        runner.Advance(3);
        EXPECT_TRUE(got.called);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.bytes, c.bytes);
        EXPECT_EQ(services->readCalls - readsBefore, c.reads);
    }
}

TEST_F(CloudPart, AFailedOpenWritesNothing) {
    services->openResults = {SavedGameRequestStatus::AuthenticationError};
    cloud->SaveGameDataToGoogleServers("slot", {1, 2}, TimeSpan{5});
    runner.Advance(3);
    // Shows that the open was attempted, so the missing commit comes from its failure and not from
    // a save that never started.
    EXPECT_EQ(services->opened, std::vector<std::string>{"slot"});
    EXPECT_TRUE(services->commits.empty());
}

TEST_F(CloudPart, HeadlessSavesCarryPlayTimeAndDescriptionButNoCover) {
    engine::SetScreenReader({});
    cloud->SaveGameDataToGoogleServers("slot", {1, 2}, TimeSpan{123'456});
    runner.Advance(3);
    // A second save is needed because a first commit has no cover even when there is a screen.
    cloud->SaveGameDataToGoogleServers("slot", {3}, TimeSpan{223'456});
    runner.Advance(3);
    ASSERT_EQ(services->commits.size(), 2u);
    for (const auto& commit : services->commits) {
        EXPECT_EQ(commit.filename, "slot");
        ASSERT_TRUE(commit.update.description);
        // `rfind` with position 0 can match only at the start, which makes this a prefix test; the
        // size check below then demands some text after the prefix.
        EXPECT_EQ(commit.update.description->rfind("Saved game at ", 0), 0u);
        EXPECT_GT(commit.update.description->size(), std::string("Saved game at ").size());
        EXPECT_FALSE(commit.update.coverImagePng);
    }
    EXPECT_EQ(services->commits[0].update.playedTime, TimeSpan{123'456});
    EXPECT_EQ(services->commits[1].data, std::vector<std::uint8_t>{3});
    EXPECT_FALSE(cloud->savedImage());
}

// A screen whose pixel at (x, row) is (x % 256, row % 256, row / 256, 255), rows top to bottom.
std::optional<engine::RgbaImage> Screen(int width, int height) {
    engine::RgbaImage screen(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = screen.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x % 256);
            // The row is split over two bytes because it can exceed 255: row 1919 is stored as 127
            // and 7 (7 * 256 + 127), row 1220 as 196 and 4.
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = static_cast<std::uint8_t>(y / 256);
            p[3] = 255;
        }
    }
    return screen;
}

TEST_F(CloudPart, TheSecondSaveCarriesTheScreenshotTakenAtTheEndOfTheFirstsFrame) {
    int captures = 0;
    engine::SetScreenReader([&] {
        ++captures;
        return Screen(1080, 1920);
    });
    cloud->SaveGameDataToGoogleServers("slot", {1}, TimeSpan{1});
    runner.Advance(3);
    EXPECT_EQ(captures, 1);
    cloud->SaveGameDataToGoogleServers("slot", {2}, TimeSpan{2});
    runner.Advance(3);
    // The reader refers to the local `captures`, so it must be removed before the test returns.
    // Doing it ahead of the first ASSERT covers early returns too.
    engine::SetScreenReader({});

    ASSERT_EQ(services->commits.size(), 2u);
    EXPECT_FALSE(services->commits[0].update.coverImagePng);
    ASSERT_TRUE(services->commits[1].update.coverImagePng);
    const std::vector<std::uint8_t>& png = *services->commits[1].update.coverImagePng;
    int w = 0, h = 0, n = 0;
    // The final 4 asks stb_image for four channels whatever the PNG holds, and the offsets in `at`
    // rely on that. The buffer belongs to the test until `stbi_image_free`.
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);
    // The cover is the screen's lower left 1024 x 700: its last row is the screen's last row.
    auto at = [&](int x, int y) { return pixels + (static_cast<std::size_t>(y) * w + x) * 4; };
    // The region starts at screen row 1920 - 700 = 1220, which is cover row 0, and ends at row
    // 1919, cover row 699. Checking both ends catches an image that is upside down or cut from the
    // top.
    const int screenRow[] = {1919, 1220};
    const int coverRow[] = {699, 0};
    for (int i = 0; i < 2; ++i) {
        // The expected red values are 0, 244 and 255. A region aligned to the right edge would
        // start at column 1080 - 1024 = 56 and fail at x = 0.
        for (int x : {0, 500, 1023}) {
            EXPECT_EQ(at(x, coverRow[i])[0], x % 256);
            EXPECT_EQ(at(x, coverRow[i])[1], screenRow[i] % 256);
            EXPECT_EQ(at(x, coverRow[i])[2], screenRow[i] / 256);
        }
    }
    stbi_image_free(pixels);
}

TEST_F(CloudPart, ANarrowScreenGivesAnEmptyCoverImage) {
    engine::SetScreenReader([] { return Screen(800, 600); });
    // One save is enough here, since the test looks at the stored image and not at a later commit.
    cloud->SaveGameDataToGoogleServers("slot", {1}, TimeSpan{1});
    runner.Advance(3);
    engine::SetScreenReader({});
    ASSERT_TRUE(cloud->savedImage());
    const engine::RgbaImage& image = *cloud->savedImage();
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 700);
    // Narrower than 1024 pixels: the region is 0 rows high and nothing is read into the image,
    // which keeps its opaque black.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Every fourth byte is alpha. ASSERT stops at the first wrong byte, where EXPECT could
        // report up to 1024 * 700 * 4 = 2,867,200 failures.
        ASSERT_EQ(image.pixels[i], i % 4 == 3 ? 255 : 0) << "byte " << i;
    }
}

}  // namespace
