// The inkstride program: the game in a window, or headless for tests and tools.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <optional>
#endif

#include "app/inkstride/RenderCheckScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/ContentFolder.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/StopSignals.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/services/DesktopAdverts.h"
#include "engine/services/DesktopAnalytics.h"
#include "engine/services/DesktopConsent.h"
#include "engine/services/DesktopReview.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "game/ads/AdsContent.h"
#include "game/ads/DesktopServiceScreens.h"
#include "game/content/ContentLoader.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/level/LevelScene.h"
#include "game/level/LoadingScene.h"
#include "game/menus/DesktopReviewDialog.h"
#include "game/menus/SettingsUI.h"
#include "game/race/LevelManager.h"
#include "game/shop/SkinIcons.h"
#include "game/sound/SoundBank.h"
#include "game/sound/SoundBoard.h"
#include "game/uikit/UIScreen.h"
#include "game/walker/DWalker.h"

namespace {

constexpr const char* kUsage =
    "Usage: inkstride [options]\n"
    "\n"
    "Draw a stroke, race on the legs it becomes.\n"
    "\n"
    "Options:\n"
    "  --headless             run the game without a window (no display needed)\n"
    "  --window WxH           the window's size in points (default 540x960, portrait)\n"
    "  --frames N             run N frames, then exit\n"
    "  --seed N               seed the random source (repeatable runs)\n"
    "  --script FILE          play the timed input events of a JSON script\n"
    "  --screenshot-at S:PNG  write what the window shows after S seconds to the PNG file\n"
    "                         (repeatable; skipped without a window); S may also be the name\n"
    "                         of a canvas element: the first frame it shows (a label: with\n"
    "                         its text)\n"
    "  --screenshot-labels    with every screenshot FILE.png write FILE.png.labels.json (each\n"
    "                         label on the screen: text, screen rectangle, colour) and\n"
    "                         FILE.png.glyphs.png (where each label's letters are)\n"
    "  --quit-after-screenshots  exit once every screenshot is written (--frames stays the\n"
    "                         limit)\n"
    "  --draw-screenshots-only  with a window, draw only the frames a screenshot is taken of;\n"
    "                         the frames between run as usual, unseen (scripted checks)\n"
    "  --gles                 draw through OpenGL ES 3.0, the phone's GL (core GL where ES is\n"
    "                         not offered)\n"
    "  --font FILE            the TrueType font of the interface (default: DejaVu Sans)\n"
    "  --no-ads               no adverts in this run (the screens offer none)\n"
    "  --report FILE          at exit, write the scene, race state, placing and balance as JSON\n"
    "  --stepped-clock        every frame moves game time and real time on by exactly 1/60 s,\n"
    "                         as a headless run does, however long it took to draw, so a\n"
    "                         scripted window run draws the same frames on any machine; the\n"
    "                         frames follow one another as fast as they are drawn, and the\n"
    "                         sound device plays in step with them\n"
    "  --realtime             keep wall-clock pace (60 fps) headless or on the stepped clock,\n"
    "                         instead of running flat out\n"
    "  --verbose              print information lines of the log\n"
    "  --version              print the version and exit\n"
    "  --help                 print this help and exit\n";

// Due either by time or by element: when element is set, at plays no part in deciding.
struct Shot {
    double at = 0.0;
    std::string element;  // when set: the first frame this element shows
    std::string path;
    // Set as soon as the shot is attempted, so each shot is tried once.
    bool done = false;
};

struct Options {
    bool headless = false;
    bool realtime = false;
    bool steppedClock = false;
    bool verbose = false;
    bool noAds = false;
    bool shotLabels = false;
    bool quitAfterShots = false;
    bool drawShotsOnly = false;
    bool gles = false;
    // -1 means that no limit was given; Parse refuses negative counts, so the user cannot enter
    // it.
    long long frames = -1;
    unsigned long long seed = 0;
    // Tells --seed 0 apart from no --seed at all, since seed is 0 in both cases.
    bool seeded = false;
    int width = 540;
    int height = 960;
    std::string script;
    std::string report;
    std::string font;
    std::string demo;  // a development scene instead of the game ("render-check")
    std::vector<Shot> shots;
};

// The whole text has to be a number: "12x" stops before the end and fails, as do an empty text, a
// leading space or plus sign, and a value too large for long long. Use out only after true,
// because "12x" still leaves 12 in it.
bool ParseNumber(std::string_view text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Copies the text because strtod needs a terminating zero, which a view into the middle of an
// argument lacks. The range test also turns away infinity and not-a-number, whose comparisons
// fail. As in ParseNumber, out may be written even when the result is false.
bool ParseSeconds(std::string_view text, double& out) {
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && out >= 0.0 && out < 1e9;
}

// Whether the whole text reads as a number (also "nan", "inf", "1e999").
bool IsNumber(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// Returns -1 to go on, or the exit code.
int Parse(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto needValue = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "inkstride: %s needs a value (see --help)\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("inkstride %s\n", INKSTRIDE_VERSION);
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--realtime") {
            opt.realtime = true;
        } else if (a == "--stepped-clock") {
            opt.steppedClock = true;
        } else if (a == "--verbose") {
            opt.verbose = true;
        } else if (a == "--no-ads") {
            opt.noAds = true;
        } else if (a == "--gles") {
            opt.gles = true;
        } else if (a == "--screenshot-labels") {
            opt.shotLabels = true;
        } else if (a == "--quit-after-screenshots") {
            opt.quitAfterShots = true;
        } else if (a == "--draw-screenshots-only") {
            opt.drawShotsOnly = true;
        } else if (a == "--frames" || a == "--seed") {
            const char* v = needValue(argv[i]);
            long long n = 0;
            if (!v) return 2;
            if (!ParseNumber(v, n) || n < 0) {
                std::fprintf(stderr, "inkstride: %s wants a whole number >= 0, not '%s'\n",
                             std::string(a).c_str(), v);
                return 2;
            }
            if (a == "--frames") {
                opt.frames = n;
            } else {
                opt.seed = static_cast<unsigned long long>(n);
                opt.seeded = true;
            }
        } else if (a == "--window") {
            const char* v = needValue("--window");
            if (!v) return 2;
            const std::string_view s = v;
            const size_t x = s.find('x');
            long long w = 0, h = 0;
            if (x == std::string_view::npos || !ParseNumber(s.substr(0, x), w) ||
                !ParseNumber(s.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                std::fprintf(stderr,
                             "inkstride: --window wants WIDTHxHEIGHT in points, each 64 to 16384, "
                             "not '%s'\n",
                             v);
                return 2;
            }
            opt.width = static_cast<int>(w);
            opt.height = static_cast<int>(h);
        } else if (a == "--script") {
            const char* v = needValue("--script");
            if (!v) return 2;
            opt.script = v;
        } else if (a == "--report") {
            const char* v = needValue("--report");
            if (!v) return 2;
            opt.report = v;
        } else if (a == "--font") {
            const char* v = needValue("--font");
            if (!v) return 2;
            opt.font = v;
        } else if (a == "--demo") {
            const char* v = needValue("--demo");
            if (!v) return 2;
            if (std::string_view(v) != "render-check") {
                std::fprintf(stderr, "inkstride: unknown demo '%s' (there is: render-check)\n", v);
                return 2;
            }
            opt.demo = v;
        } else if (a == "--screenshot-at") {
            const char* v = needValue("--screenshot-at");
            if (!v) return 2;
            const std::string_view s = v;
            const size_t colon = s.find(':');
            Shot shot;
            // "nan" and "inf" read as numbers, not as element names: they are refused.
            const bool named = colon != std::string_view::npos && colon > 0 &&
                               !ParseSeconds(s.substr(0, colon), shot.at) &&
                               !IsNumber(s.substr(0, colon)) &&
                               (std::isalpha(static_cast<unsigned char>(s[0])) != 0);
            if (named) shot.element = std::string(s.substr(0, colon));
            if (colon == std::string_view::npos || colon + 1 >= s.size() ||
                (!named && !ParseSeconds(s.substr(0, colon), shot.at))) {
                std::fprintf(
                    stderr,
                    "inkstride: --screenshot-at wants SECONDS:FILE.png or ELEMENT:FILE.png, e.g. "
                    "1.5:shot.png or NextButton:end.png, not '%s'\n",
                    v);
                return 2;
            }
            shot.path = std::string(s.substr(colon + 1));
            opt.shots.push_back(shot);
        } else {
            std::fprintf(stderr, "inkstride: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    return -1;
}

// Whether the named canvas element shows in this frame (a label only once it has text).
bool ElementShows(const engine::World& world, const std::string& name) {
    // Several objects may share the name, so one that does not show only moves the search on to
    // the next; false means that none did.
    for (const auto& o : world.objects()) {
        if (o->name() != name || !o->activeInHierarchy() || o->IsDestroying()) continue;
        // Only a Text on the object itself counts: a button whose separate caption is still empty
        // already shows.
        if (const auto* text = o->GetComponent<engine::Text>())
            if (!text->enabled() || text->text.empty()) continue;
        return true;
    }
    return false;
}

// Every label painted this frame: its object, text, screen rectangle (lower left corner and
// size, in pixels from the bottom left), its letters' size in pixels, the colour drawn and its
// outline and backdrop.
nlohmann::json LabelsOnScreen(const engine::World& world) {
    nlohmann::json labels = nlohmann::json::array();
    for (const engine::CanvasEntry& e : engine::CollectCanvasGraphics(world)) {
        const auto* text = dynamic_cast<const engine::Text*>(e.graphic);
        if (!text || text->text.empty()) continue;
        const engine::RectTransform* rt = text->rectTransform();
        if (!rt) continue;
        const engine::Rect b = rt->ScreenBounds();
        const glm::vec4 c = text->drawColor();
        nlohmann::json l;
        l["name"] = text->gameObject().name();
        l["text"] = text->shownText();
        l["rect"] = {b.x, b.y, b.width, b.height};
        l["color"] = {c.r, c.g, c.b, c.a};
        l["outline"] = text->outlineWidth > 0.0f && text->outlineColor.a > 0.0f;
        l["backdrop"] = text->backdropColor.a > 0.0f;
        // How tall its letters are set on the screen: the font size through the element's scale
        // from canvas units to pixels.
        const engine::Rect own = rt->rect();
        l["px"] = own.height > 0.0f ? text->fontSize * b.height / own.height : 0.0f;
        if (e.clip) l["clip"] = {e.clip->x, e.clip->y, e.clip->width, e.clip->height};
        labels.push_back(std::move(l));
    }
    return labels;
}

// A picture of where each label's letters are: the red channel is 1 + the label's place in
// LabelsOnScreen where a letter covers at least half of the pixel, 0 elsewhere. Rows from the
// top.
engine::RgbaImage GlyphMask(const engine::World& world) {
    engine::RgbaImage mask(engine::Screen::width(), engine::Screen::height(), 0x000000FF);
    int index = 0;
    for (const engine::CanvasEntry& e : engine::CollectCanvasGraphics(world)) {
        const auto* text = dynamic_cast<const engine::Text*>(e.graphic);
        if (!text || text->text.empty() || !text->rectTransform()) continue;
        ++index;
        if (index > 255) break;
        const std::shared_ptr<engine::Font> font = text->usedFont();
        if (!font) continue;
        std::vector<engine::Vertex2D> quads;
        engine::UiPainter painter(false, &quads);
        text->PaintGlyphs(painter);
        // The atlas the label was baked into: the one its size on the screen asks for.
        const float scale = std::abs(text->rectTransform()->transform().lossyScale().y);
        const int px = std::max(1, static_cast<int>(std::lround(text->fontSize * scale)));
        const engine::Font::Atlas& baked =
            font->AtlasFor(px, engine::Font::NeedsLatin1(engine::DecodeUtf8(text->shownText())));
        const engine::Texture2D& atlas = *baked.texture;
        const std::vector<std::uint8_t> coverage = font->CoverageFor(px, baked.latin1);
        for (size_t q = 0; q + 5 < quads.size(); q += 6) {
            // Corners: lower left first, upper right third; letters stand upright on the canvas.
            const engine::Vertex2D& ll = quads[q];
            const engine::Vertex2D& ur = quads[q + 2];
            const float w = ur.position.x - ll.position.x, h = ur.position.y - ll.position.y;
            if (w <= 0.0f || h <= 0.0f) continue;
            const int x0 = std::max(0, static_cast<int>(std::floor(ll.position.x)));
            const int x1 = std::min(mask.width, static_cast<int>(std::ceil(ur.position.x)));
            const int y0 = std::max(0, static_cast<int>(std::floor(ll.position.y)));
            const int y1 = std::min(mask.height, static_cast<int>(std::ceil(ur.position.y)));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const float fx = (static_cast<float>(x) + 0.5f - ll.position.x) / w;
                    const float fy = (static_cast<float>(y) + 0.5f - ll.position.y) / h;
                    if (fx < 0.0f || fy < 0.0f || fx > 1.0f || fy > 1.0f) continue;
                    const float u = ll.uv.x + (ur.uv.x - ll.uv.x) * fx;
                    const float v = ll.uv.y + (ur.uv.y - ll.uv.y) * fy;
                    const int tx =
                        std::clamp(static_cast<int>(u * atlas.width()), 0, atlas.width() - 1);
                    const int ty =
                        std::clamp(static_cast<int>(v * atlas.height()), 0, atlas.height() - 1);
                    const std::uint8_t cover =
                        coverage[static_cast<size_t>(ty) * atlas.width() + tx];
                    if (cover < 128) continue;
                    mask.pixels[(static_cast<size_t>(mask.height - 1 - y) * mask.width + x) * 4] =
                        static_cast<std::uint8_t>(index);
                }
            }
        }
    }
    return mask;
}

// Writes the screenshots that are due at the end of a frame, before the frame is shown. With
// onlyShotFrames, only frames with a screenshot due (as the frame is laid out) are drawn: a shot
// that falls due later in the frame is taken the next frame, which is drawn for it.
class Screenshots : public engine::FrameSystem {
  public:
    Screenshots(std::vector<Shot> shots, bool labels, bool onlyShotFrames)
        : shots_(std::move(shots)), labels_(labels), onlyShotFrames_(onlyShotFrames) {}
    void Canvas() override { draw_ = !onlyShotFrames_ || AnyDue(engine::World::Current()); }
    // Whether this frame is drawn and shown.
    bool drawThisFrame() const { return draw_; }
    void EndFrame() override {
        if (!draw_) return;
        const engine::World& world = engine::World::Current();
        for (Shot& s : shots_) {
            if (s.done || !IsDue(world, s)) continue;
            s.done = true;
            const auto image = engine::CaptureWholeScreen();
            if (!image) {
                error_ = "the screen could not be read for " + s.path;
                return;
            }
            std::string why;
            if (!engine::WritePngFile(s.path, *image, &why)) {
                error_ = "cannot write the screenshot '" + s.path + "': " + why;
                return;
            }
            if (labels_) {
                std::ofstream out(s.path + ".labels.json");
                out << LabelsOnScreen(world).dump(1) << "\n";
                if (!out || !engine::WritePngFile(s.path + ".glyphs.png", GlyphMask(world), &why)) {
                    error_ = "cannot write the labels of '" + s.path + "'";
                    return;
                }
            }
            engine::Log::InfoF("screenshot at {:.2f} s: {}", world.clock().unscaledTime, s.path);
        }
    }
    const std::string& error() const { return error_; }
    bool allDone() const {
        return std::all_of(shots_.begin(), shots_.end(), [](const Shot& s) { return s.done; });
    }

  private:
    static bool IsDue(const engine::World& world, const Shot& s) {
        return s.element.empty() ? s.at <= world.clock().unscaledTime + 1e-9
                                 : ElementShows(world, s.element);
    }
    bool AnyDue(const engine::World& world) const {
        return std::any_of(shots_.begin(), shots_.end(),
                           [&](const Shot& s) { return !s.done && IsDue(world, s); });
    }

    std::vector<Shot> shots_;
    bool labels_;
    bool onlyShotFrames_;
    bool draw_ = true;
    std::string error_;
};

// Passes a frame system's hooks on, its drawing only on the frames that are drawn.
class DrawnFramesOnly : public engine::FrameSystem {
  public:
    DrawnFramesOnly(engine::FrameSystem& inner, const Screenshots& shots)
        : inner_(inner), shots_(shots) {}
    void BeginFrame() override { inner_.BeginFrame(); }
    void PhysicsStep(float dt) override { inner_.PhysicsStep(dt); }
    void Canvas() override { inner_.Canvas(); }
    void Render() override {
        if (shots_.drawThisFrame()) inner_.Render();
    }
    void EndFrame() override {
        if (shots_.drawThisFrame()) inner_.EndFrame();
    }

  private:
    engine::FrameSystem& inner_;
    const Screenshots& shots_;
};

// What a run ended on, for scripted checks: the scene, the race and the record.
nlohmann::json Report(engine::World& world, long long frames, const engine::Window* window) {
    nlohmann::json r;
    r["frames"] = frames;
    if (window) r["screenSaverAllowed"] = window->screenSaverAllowed();
    r["scene"] = world.activeSceneIndex();
    r["timeScale"] = engine::Time::timeScale();
    if (GameManager* gm = GameManager::Instance) {
        if (LevelManager* level = gm->Refs ? gm->Refs->LevelManager.Get() : nullptr) {
            static const char* const kStates[] = {"Pre", "Playing", "Ended"};
            r["gameState"] = kStates[static_cast<int>(level->gameState)];
            r["placement"] = level->placement_txt ? level->placement_txt->text : "";
            r["coinsCollectedThisLevel"] = level->coinsCollectedThisLevel;
            r["playerReady"] = level->player1 && level->player1->readyState == ReadyState::Ready;
        }
        if (PersistentData* data = gm->PersistentData.Get()) {
            r["playerCoins"] = data->liveSaveData.playerCoins;
            r["levelLeftOffIndex"] = data->liveSaveData.levelLeftOffIndex;
            r["vibration"] = data->vibration;
        }
        // The sounds of the run: what played at which frame, and where its first sample landed
        // in the output (sample frames since the stream began; -1 if it never got there).
        if (SoundBoard* board = gm->gameObject().GetComponent<SoundBoard>()) {
            engine::Mixer& mixer = board->Mixer();
            nlohmann::json sounds = nlohmann::json::array();
            for (const SoundBoard::Cue& c : board->cues())
                sounds.push_back(
                    {{"sound",
                      c.music ? std::string("music")
                              : std::string(kSoundEffectNames[static_cast<std::size_t>(c.effect)])},
                     {"frame", c.frame},
                     {"time", c.time},
                     {"outputSample", mixer.StartSample(c.voice)}});
            r["sounds"] = sounds;
            r["soundRate"] = mixer.outputRate();
            r["soundDevice"] = engine::Audio::Device() ? engine::Audio::Device()->driver() : "";
        }
    }
    // The screens open at the end, the topmost last, and what the settings screen says.
    r["openScreens"] = nlohmann::json::array();
    for (UIScreen* screen : UIScreen::OpenScreens())
        r["openScreens"].push_back(screen->gameObject().name());
    if (SettingsUI* settings = world.FindObjectOfType<SettingsUI>(true)) {
        if (settings->signedInAsText) r["settingsSignedInAs"] = settings->signedInAsText->text;
        if (settings->vibrationToggle) r["settingsVibration"] = settings->vibrationToggle->isOn();
    }
    return r;
}

bool WriteReport(const std::string& path, engine::World& world, long long frames,
                 const engine::Window* window) {
    std::ofstream out(path);
    out << Report(world, frames, window).dump(2) << "\n";
    if (!out) {
        std::fprintf(stderr, "inkstride: cannot write the report to %s\n", path.c_str());
        return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// The page's window onto the running game, for its browser test: the state a report holds, and
// where a named canvas element is on the page.
struct PageView {
    engine::World* world = nullptr;
    engine::FrameRunner* runner = nullptr;
    engine::Window* window = nullptr;
    std::string answer;
} g_page;

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" {

// The report's JSON (see --report) of the frame that ran last.
EMSCRIPTEN_KEEPALIVE const char* inkstride_page_report() {
    if (!g_page.world) return "{}";
    g_page.answer = Report(*g_page.world, g_page.runner->framesRun(), g_page.window).dump();
    return g_page.answer.c_str();
}

// The element's rectangle in the page's CSS pixels from the top left, as JSON
// {"x","y","width","height"}; null while it does not show.
EMSCRIPTEN_KEEPALIVE const char* inkstride_page_element(const char* name) {
    g_page.answer = "null";
    if (!g_page.world || !g_page.window || !name) return g_page.answer.c_str();
    const std::optional<glm::vec4> r = engine::ScreenRectOfElement(*g_page.world, name);
    if (!r) return g_page.answer.c_str();
    const glm::ivec2 drawable = g_page.window->drawableSize();
    const glm::ivec2 points = g_page.window->windowSize();
    const float scale = points.x > 0 ? static_cast<float>(drawable.x) / points.x : 1.0f;
    nlohmann::json j;
    j["x"] = r->x / scale;
    j["y"] = (static_cast<float>(drawable.y) - r->y - r->w) / scale;
    j["width"] = r->z / scale;
    j["height"] = r->w / scale;
    g_page.answer = j.dump();
    return g_page.answer.c_str();
}

}  // extern "C"
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Blocks of 128 KiB and more (a font atlas as it is baked, an icon's picture, the GL
    // driver's copies of textures) come from the system and go back to it when freed. Left to
    // itself, glibc raises that limit to the largest block freed so far and from then on serves
    // such blocks from the heap, where their pages stay resident after use.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // TERM and INT end the frame loop, so the saves still queued are written before the exit.
    engine::InstallStopSignals();
    Options opt;
    if (int code = Parse(argc, argv, opt); code >= 0) return code;
    engine::Log::SetEcho(opt.verbose);
    if (opt.seeded) engine::Random::Seed(opt.seed);
    // One copy of the game writes the data folder; a second one plays without saving.
    {
        std::string why;
        if (engine::LockDataFolder(engine::DataFolder(), &why) ==
            engine::DataFolderAccess::ReadOnly)
            engine::Log::Warning(why + ": this copy runs without saving");
        else if (!why.empty())
            engine::Log::Warning(why);
    }

    std::unique_ptr<engine::ScriptPlayer> player;
    if (!opt.script.empty()) {
        std::string why;
        auto events = engine::LoadInputScript(opt.script, &why);
        if (!events) {
            std::fprintf(stderr, "inkstride: %s\n", why.c_str());
            return 2;
        }
        player = std::make_unique<engine::ScriptPlayer>(
            std::move(*events),
            [](const std::string& name) {
                return engine::ScreenCenterOfElement(engine::World::Current(), name);
            },
            [](const std::string& name) {
                return engine::ScreenRectOfElement(engine::World::Current(), name);
            });
    }

    // The interface's font: --font, else $INKSTRIDE_FONT, else the copy installed with the game
    // (or the system's).
    if (!opt.font.empty())
        engine::Font::SetDefaultPath(opt.font);
    else if (const char* font = std::getenv("INKSTRIDE_FONT"); !font || !*font)
        engine::Font::SetDefaultPath(engine::InterfaceFontFile());
    if (!opt.headless || !opt.font.empty()) {
        std::string why;
        if (!engine::Font::Load(engine::Font::DefaultPath(), &why)) {
            std::fprintf(stderr,
                         "inkstride: cannot read the font file '%s': %s (install fonts-dejavu-core "
                         "or pass --font FILE)\n",
                         engine::Font::DefaultPath().c_str(), why.c_str());
            return 2;
        }
    }

    std::unique_ptr<engine::Window> window;
    if (!opt.headless) {
        engine::WindowOptions wo;
        wo.width = opt.width;
        wo.height = opt.height;
        wo.preferGles = opt.gles;
        std::string why;
        window = engine::Window::Open(wo, &why);
        if (!window) {
            std::fprintf(stderr, "inkstride: %s; run with --headless to play without a window\n",
                         why.c_str());
            return 1;
        }
    } else if (!opt.shots.empty()) {
        std::fprintf(stderr, "inkstride: note: screenshots are skipped without a window\n");
        opt.shots.clear();
    }

    // Sound: the window's run plays on the audio device (one warning and silence where there is
    // none); a headless run opens no device and keeps the mixer's stream on the frame clock.
    engine::Mixer& mixer = engine::Audio::Shared();
    mixer.EnableStartLog(!opt.report.empty());
    // On the stepped clock the device plays in step with the frames, not with the wall clock,
    // and the music starts on the frame that asks for it, however long the loop takes to make.
    engine::Audio::FollowGameClock(opt.steppedClock);
    SoundBank::SetMusicWaits(opt.steppedClock);
    if (window) engine::Audio::OpenDevice();
    // The device stops (and a disk driver's file is complete) before the program's statics go.
    struct CloseAudio {
        ~CloseAudio() { engine::Audio::CloseDevice(); }
    } closeAudio;

    engine::World world;
    // Rigid bodies of every scene; made after the world and gone before it.
    engine::PhysicsWorld physics(world);
    engine::InputFeed::Reset();
    engine::InputSystem input;
    if (window) input.AddBackend([&] { window->PollEvents(); });
    if (player) input.AddBackend([&] { player->Poll(world.clock().unscaledTime); });
    engine::Renderer renderer;
    engine::UiSystem ui;
    Screenshots screenshots(opt.shots, opt.shotLabels, window && opt.drawShotsOnly);
    std::unique_ptr<engine::WindowPresenter> presenter;
    // The frame's systems, in order: input first; the canvas draws over the cameras; screenshots
    // read the finished frame before it is shown. The screenshots' layout hook runs after the
    // canvas's and before anything draws, so it can tell whether this frame is drawn.
    DrawnFramesOnly drawnRenderer(renderer, screenshots);
    DrawnFramesOnly drawnUi(ui, screenshots);
    world.AddSystem(&input);
    world.AddSystem(&drawnRenderer);
    world.AddSystem(&drawnUi);
    world.AddSystem(&screenshots);
    engine::AudioSystem audio(mixer);
    world.AddSystem(&audio);
    std::unique_ptr<DrawnFramesOnly> drawnPresenter;
    if (window) {
        presenter = std::make_unique<engine::WindowPresenter>(*window);
        drawnPresenter = std::make_unique<DrawnFramesOnly>(*presenter, screenshots);
        world.AddSystem(drawnPresenter.get());
    }

    // The desktop's advert network, consent and analytics: the game's own full-screen advert
    // and consent dialog, answers on the main loop, error events in the data folder.
    std::shared_ptr<engine::DesktopAdverts> adverts;
    std::shared_ptr<engine::DesktopConsent> consent;
    if (opt.demo.empty()) {
        auto post = [&world](std::function<void()> work) { world.Post(std::move(work)); };
        consent =
            std::make_shared<engine::DesktopConsent>(engine::DesktopConsent::Options{{}, post});
        engine::DesktopAdverts::Options ao;
        ao.post = post;
        ao.setAppPaused = [&world](bool paused) { world.SetAppPaused(paused); };
        ao.clock = [&world] { return world.clock().unscaledTime; };
        ao.personalised = [c = consent.get()] {
            return c->answer() && c->answer()->personalisedAds;
        };
        adverts = std::make_shared<engine::DesktopAdverts>(std::move(ao));
        engine::SetAdvertService(adverts);
        engine::SetConsentService(consent);
        engine::SetAnalyticsService(std::make_shared<engine::DesktopAnalytics>());
        SetAdvertsDisabledForRun(opt.noAds);
        // A minimised window is the app in the background: the advert on the screen waits.
        if (window)
            window->onVisibilityChanged = [ads = adverts.get()](bool visible) {
                ads->SetAppVisible(visible);
            };
    }

    std::shared_ptr<engine::DesktopReview> review;
    if (opt.demo == "render-check") {
        world.SetScenes({{"RenderCheck", [](engine::World& w) { render_check::Build(w); }}});
    } else {
        // The authored levels, walker, board and libraries; a bad file stops here with one line.
        std::shared_ptr<const GameContent> content;
        try {
            engine::Log::InfoF("content from {}", ContentFolder().string());
            // Each level file is read when its level is played.
            content = std::make_shared<const GameContent>(
                LoadGameContent(ContentFolder(), true, LevelReading::WhenPlayed));
        } catch (const ContentError& e) {
            std::fprintf(stderr, "inkstride: %s\n", e.what());
            return 2;
        }
        // The skins' card pictures, each drawn by the game when a screen first shows it.
        if (window) SetSkinIconPainter(SkinIconStudio(content->walker.mainBody.size));
        world.SetScenes(MakeGameScenes(content));
        // The desktop's in-app review: the game's own dialog, rating on the review page.
        review = std::make_shared<engine::DesktopReview>(engine::DesktopReview::Options{
            content->menus.reviewURL,
            [&world](std::function<void()> work) { world.Post(std::move(work)); }});
        engine::SetReviewService(review);
    }
    world.LoadSceneNow(0);
    if (opt.demo.empty()) BuildDesktopServiceScreens(world, adverts, consent);
    if (review) BuildDesktopReviewDialog(world, review);

    auto keepGoing = [&] {
        if (engine::StopRequested()) return false;
        if (window && window->closeRequested()) return false;
        if (player && player->failed()) return false;
        if (opt.quitAfterShots && !opt.shots.empty() && screenshots.allDone()) return false;
        return screenshots.error().empty();
    };
    // The window runs on the wall clock unless asked to step; a headless run steps unless asked
    // to keep the wall clock's pace. Everything on real time (script events, screenshots, the
    // adverts' countdowns, the cases' strip and panels) reads the world's clock, so it steps too.
    engine::FrameRunner runner(world);
#ifdef __EMSCRIPTEN__
    g_page = {&world, &runner, window.get(), {}};
#endif
    if (opt.steppedClock || (!window && !opt.realtime)) {
        engine::SteppedClock clock(1.0 / 60.0, opt.realtime);
        world.targetFrameRate = opt.realtime ? 60 : 0;  // 0: flat out, the clock never sleeps
        runner.Run(clock, keepGoing, opt.frames);
    } else {
        world.targetFrameRate = 60;
        engine::WallClock clock;
        runner.Run(clock, keepGoing, opt.frames);
    }
    // One more look: the last frame may have failed.
    if (player && player->failed()) {
        std::fprintf(stderr, "inkstride: %s\n", player->error().c_str());
        return 2;
    }
    if (!screenshots.error().empty()) {
        std::fprintf(stderr, "inkstride: %s\n", screenshots.error().c_str());
        return 2;
    }
    if (!opt.report.empty() && !WriteReport(opt.report, world, runner.framesRun(), window.get()))
        return 2;
    if (engine::StopRequested()) {
        // The world, and with it the save writer, finishes its work as main returns.
        std::printf("inkstride: stopped by signal %d after %lld frames\n", engine::StopSignal(),
                    runner.framesRun());
        return 128 + engine::StopSignal();
    }
    std::printf("inkstride: ran %lld frames\n", runner.framesRun());
    return 0;
}
