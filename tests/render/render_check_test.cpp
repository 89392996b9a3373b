// The real program in a window on a virtual display with software GL: a screenshot of the
// render-check scene must show every element where the scene puts it, in its colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/inkstride/RenderCheckScene.h"
#include "tests/render/run_command.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace rc = render_check;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // The pixel at fractions of the screen, origin at the bottom left like screen positions.
    glm::ivec3 At(float fx, float fy) const {
        const int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>((1.0f - fy) * height), 0, height - 1);
        const unsigned char* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

glm::ivec3 Bytes(const glm::vec4& c) {
    return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
            static_cast<int>(c.b * 255.0f + 0.5f)};
}

::testing::AssertionResult Near(const glm::ivec3& got, const glm::vec4& want, const char* what) {
    const glm::ivec3 w = Bytes(want);
    const glm::ivec3 d = glm::abs(got - w);
    if (d.x <= 12 && d.y <= 12 && d.z <= 12) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << w.x
           << ", " << w.y << ", " << w.z << ")";
}

class RenderCheckTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!HaveVirtualDisplay()) return;
        // ctest runs each test of the suite as a process of its own, at the same time: each
        // has its own files.
        const std::string dir = ::testing::TempDir();
        const std::string stem = dir + "/render_check-" + std::to_string(::getpid());
        const std::string png = stem + ".png";
        report_ = stem + ".json";
        std::remove(png.c_str());
        // The GL driver and the desktop bus library keep a few allocations to the end of the
        // process; under the sanitizers only they are let off the leak check, for this run only.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string env = std::string("ASAN_OPTIONS='") + (asan ? asan : "") +
                                (asan && *asan ? ":" : "") + "detect_leaks=0' ";
        const std::string cmd = env + "INKSTRIDE_DATA_DIR='" + stem + "-data' " + OnOwnDisplay() +
                                " '" + INKSTRIDE_PROGRAM +
                                "' --demo render-check --stepped-clock --frames 45 "
                                "--screenshot-at 0.4:'" +
                                png + "' --report '" + report_ + "' > '" + stem + ".log' 2>&1";
        exitCode_ = std::system(cmd.c_str());
        int n = 0;
        unsigned char* data = stbi_load(png.c_str(), &picture_.width, &picture_.height, &n, 4);
        if (data) {
            picture_.rgba.assign(data,
                                 data + static_cast<size_t>(picture_.width) * picture_.height * 4);
            stbi_image_free(data);
        }
    }
    void SetUp() override {
        if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_EQ(exitCode_, 0) << "the program failed; see render_check-" << ::getpid()
                                << ".log in " << ::testing::TempDir();
        ASSERT_FALSE(picture_.rgba.empty()) << "no screenshot was written";
    }
    static int exitCode_;
    static Picture picture_;
    static std::string report_;
};
int RenderCheckTest::exitCode_ = -1;
Picture RenderCheckTest::picture_;
std::string RenderCheckTest::report_;

glm::vec2 Lerp(const rc::Area& a, glm::vec2 t) {
    return a.min + (a.max - a.min) * t;
}

TEST_F(RenderCheckTest, ScreenshotHasThePortraitWindowSize) {
    EXPECT_EQ(picture_.width, 540);
    EXPECT_EQ(picture_.height, 960);
}

TEST_F(RenderCheckTest, WithoutTheGameTheScreenMaySleep) {
    // Only the game keeps the display on (the game's playthrough checks that side).
    std::ifstream in(report_);
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["screenSaverAllowed"], true);
}

TEST_F(RenderCheckTest, SkyAndLitMeshShowWhereTheCameraPutsThem) {
    EXPECT_TRUE(Near(picture_.At(0.03f, 0.5f), rc::kSky, "sky at the left edge"));
    // The box faces the light on one side and turns away from it on another: red everywhere,
    // brighter where lit than the ambient light alone makes it.
    int brightest = 0;
    for (float dx : {-0.08f, 0.0f, 0.08f}) {
        const glm::ivec3 p = picture_.At(rc::kMeshCentre.x + dx, rc::kMeshCentre.y);
        EXPECT_GT(p.r, p.g + 40) << "box at dx " << dx;
        EXPECT_GT(p.r, p.b + 40) << "box at dx " << dx;
        brightest = std::max(brightest, p.r);
    }
    EXPECT_GT(brightest, static_cast<int>(rc::kMeshColor.r * 0.35f * 255.0f) + 60);
}

TEST_F(RenderCheckTest, LabelTextIsDrawnCentredOnItsPanel) {
    const rc::Area& a = rc::kLabelPanel;
    int dark = 0, white = 0, total = 0;
    double darkX = 0.0;
    for (float fy = a.min.y + 0.002f; fy < a.max.y; fy += 0.002f)
        for (float fx = a.min.x + 0.002f; fx < a.max.x; fx += 0.002f) {
            const glm::ivec3 p = picture_.At(fx, fy);
            ++total;
            if (p.r + p.g + p.b < 200) {
                ++dark;
                darkX += fx;
            }
            if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
        }
    EXPECT_GT(white, total * 6 / 10) << "the panel is mostly white";
    ASSERT_GT(dark, 40) << "the label's glyphs are there";
    EXPECT_NEAR(darkX / dark, (a.min.x + a.max.x) * 0.5f, 0.05f) << "centred text";
    // Two lines: glyphs above and below the panel's middle.
    const float mid = (a.min.y + a.max.y) * 0.5f;
    int above = 0, below = 0;
    for (float fx = a.min.x; fx < a.max.x; fx += 0.002f)
        for (float d = 0.005f; d < 0.02f; d += 0.002f) {
            if (picture_.At(fx, mid + d).r < 80) ++above;
            if (picture_.At(fx, mid - d).r < 80) ++below;
        }
    EXPECT_GT(above, 5);
    EXPECT_GT(below, 5);
}

TEST_F(RenderCheckTest, ButtonShowsItsColourAndCaption) {
    EXPECT_TRUE(
        Near(picture_.At(Lerp(rc::kButton, {0.05f, 0.1f}).x, Lerp(rc::kButton, {0.05f, 0.1f}).y),
             rc::kButtonColor, "button corner"));
    int captionPixels = 0;
    for (float fx = 0.4f; fx < 0.6f; fx += 0.002f)
        for (float fy = rc::kButton.min.y; fy < rc::kButton.max.y; fy += 0.002f) {
            const glm::ivec3 p = picture_.At(fx, fy);
            if (p.r > 230 && p.g > 230 && p.b > 230) ++captionPixels;
        }
    EXPECT_GT(captionPixels, 20);
}

TEST_F(RenderCheckTest, SliderFillEndsAtItsValue) {
    const float y = (rc::kSlider.min.y + rc::kSlider.max.y) * 0.5f;
    auto along = [&](float t) {
        return rc::kSlider.min.x + (rc::kSlider.max.x - rc::kSlider.min.x) * t;
    };
    EXPECT_TRUE(Near(picture_.At(along(rc::kSliderValue * 0.5f), y), rc::kSliderFill, "fill"));
    EXPECT_TRUE(Near(picture_.At(along(rc::kSliderValue + 0.3f), y), rc::kSliderBackground,
                     "background past the value"));
    EXPECT_TRUE(
        Near(picture_.At(along(0.97f), y), rc::kSliderBackground, "background near the end"));
}

TEST_F(RenderCheckTest, PolylinePassesThroughItsPoints) {
    const size_t n = std::size(rc::kPolylinePoints);
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec2 mid = (rc::kPolylinePoints[i] + rc::kPolylinePoints[i + 1]) * 0.5f;
        const glm::vec2 at = Lerp(rc::kPolyline, mid);
        EXPECT_TRUE(Near(picture_.At(at.x, at.y), rc::kPolylineColor, "segment middle")) << i;
    }
    // Between the zigzag's teeth there is sky.
    const glm::vec2 gap = Lerp(rc::kPolyline, {0.33f, 0.25f});
    EXPECT_TRUE(Near(picture_.At(gap.x, gap.y), rc::kSky, "below the first peak"));
}

TEST_F(RenderCheckTest, WorldLineAndTrailShow) {
    const float mid = (rc::kWorldLineX.x + rc::kWorldLineX.y) * 0.5f;
    EXPECT_TRUE(Near(picture_.At(mid, rc::kWorldLineY), rc::kWorldLineColor, "world line"));
    EXPECT_TRUE(Near(picture_.At(rc::kWorldLineX.y + 0.05f, rc::kWorldLineY), rc::kSky,
                     "past the line's end"));
    // The screenshot comes 0.4 s in: the ball has crossed about 40 % of the screen, its trail
    // lies behind it and nothing lies ahead of it.
    EXPECT_TRUE(Near(picture_.At(0.15f, rc::kTrailY), rc::kTrailColor, "trail behind the ball"));
    EXPECT_TRUE(Near(picture_.At(0.85f, rc::kTrailY), rc::kSky, "ahead of the ball"));
}

TEST_F(RenderCheckTest, MaskClipsItsChild) {
    const float y = (rc::kClipPanel.min.y + rc::kClipPanel.max.y) * 0.5f;
    const float inside = (rc::kClipPanel.min.x + rc::kClipPanel.max.x) * 0.5f;
    // The child runs on to twice the panel's width; the part past the panel must not show.
    const float outside =
        rc::kClipPanel.max.x + (rc::kClipPanel.max.x - rc::kClipPanel.min.x) * 0.5f;
    EXPECT_TRUE(Near(picture_.At(inside, y), rc::kClippedColor, "inside the mask"));
    EXPECT_TRUE(Near(picture_.At(outside, y), rc::kSky, "outside the mask"));
}

}  // namespace
