#include "app/sim/CourseGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "game/content/ContentLoader.h"

namespace {

using json = nlohmann::ordered_json;

// The lanes span z from about -4 to 12; every box of the course is this deep across.
constexpr float kLaneCentre = 4.0f;
constexpr float kCourseDepth = 16.0f;
constexpr float kPieceDepth = 14.0f;
// Flat ground is 12 deep, so that legs mounted inside it are always pushed out upwards.
constexpr float kGroundDepth = 12.0f;
// A walker's legs reach about this far around its body: wider uncovered gaps catch them.
constexpr float kMaxUncovered = 0.8f;
// The hooked tip of a leg (a right curly brace's, most of all) drops into a slot between two
// things to walk on that is wider than this and stays there while they move: with bridge
// platforms 0.4 apart, 4 to 18 % of the right curly braces never got across.
constexpr float kMaxSlot = 0.25f;
// Ground a walker that falls through a gap comes back on (7 behind where it fell) plus room.
constexpr float kGroundBeforeGap = 8.0f;
// How far the ground runs on past the finish streak.
constexpr float kRunOut = 15.0f;
// Coins ride at the height the body passes over what it walks on.
constexpr float kCoinHeight = 1.3f;

json Vec(float x, float y, float z) {
    return json::array({std::round(x * 1000.0f) / 1000.0f, std::round(y * 1000.0f) / 1000.0f,
                        std::round(z * 1000.0f) / 1000.0f});
}

json Material(const std::string& name, float r, float g, float b) {
    return {{"name", name}, {"color", json::array({r, g, b, 1.0f})}};
}

json Physics(float friction) {
    return {{"friction", friction}, {"bounciness", 0.0f}};
}

// The palette of a scenery mood.
struct Mood {
    const char* name;
    float grass[3];  // the course's ground
    float field[3];  // the ground reaching back to the hills
    float hill[3];
    float tree[3];
    float arch[3];
    int clouds;
    float treeSpacing;
};

constexpr Mood kMoods[] = {
    {"meadow",
     {0.45f, 0.72f, 0.36f},
     {0.38f, 0.61f, 0.31f},
     {0.40f, 0.59f, 0.43f},
     {0.18f, 0.49f, 0.30f},
     {0.95f, 0.65f, 0.15f},
     5,
     8.0f},
    {"autumn",
     {0.62f, 0.62f, 0.30f},
     {0.56f, 0.50f, 0.26f},
     {0.62f, 0.44f, 0.26f},
     {0.82f, 0.42f, 0.14f},
     {0.78f, 0.20f, 0.18f},
     4,
     7.0f},
    {"dusk",
     {0.36f, 0.52f, 0.42f},
     {0.28f, 0.40f, 0.36f},
     {0.38f, 0.36f, 0.52f},
     {0.20f, 0.34f, 0.36f},
     {0.92f, 0.45f, 0.60f},
     3,
     9.0f},
    {"snow",
     {0.88f, 0.91f, 0.95f},
     {0.82f, 0.86f, 0.92f},
     {0.78f, 0.83f, 0.92f},
     {0.16f, 0.38f, 0.33f},
     {0.25f, 0.45f, 0.85f},
     6,
     10.0f},
    {"desert",
     {0.86f, 0.74f, 0.48f},
     {0.80f, 0.68f, 0.44f},
     {0.80f, 0.58f, 0.38f},
     {0.36f, 0.56f, 0.30f},
     {0.10f, 0.62f, 0.62f},
     2,
     14.0f},
};

const Mood& MoodNamed(const std::string& name) {
    for (const Mood& m : kMoods)
        if (name == m.name) return m;
    throw std::runtime_error("--mood: no scenery mood \"" + name + "\"");
}

// The pieces a course is laid from, easiest first.
enum class Piece {
    Steps,
    Slope,
    LaunchPad,
    Turntables,
    HelpingRollers,
    BobbingBridge,
    Lift,
    MixedRollers,
    HelpingMill,
    HinderingMill,
};

// How hard each piece is, 0 to 1: the generator takes pieces near the requested difficulty.
float Hardness(Piece p) {
    switch (p) {
        case Piece::Steps:
            return 0.05f;
        case Piece::Slope:
            return 0.15f;
        case Piece::LaunchPad:
            return 0.2f;
        case Piece::Turntables:
            return 0.3f;
        case Piece::HelpingRollers:
            return 0.3f;
        case Piece::BobbingBridge:
            return 0.45f;
        case Piece::Lift:
            return 0.5f;
        case Piece::MixedRollers:
            return 0.6f;
        case Piece::HelpingMill:
            return 0.65f;
        case Piece::HinderingMill:
            return 0.8f;
    }
    return 0.0f;
}

constexpr Piece kPieces[] = {Piece::Steps,        Piece::Slope,          Piece::LaunchPad,
                             Piece::Turntables,   Piece::HelpingRollers, Piece::BobbingBridge,
                             Piece::Lift,         Piece::MixedRollers,   Piece::HelpingMill,
                             Piece::HinderingMill};

// The mills' shapes. Their hubs sit above what the legs of a drawing that fills the board
// reach (about 6 from a body that rides up to 5 high), so no walker hooks onto a hub; the
// blades reach down from there.
struct MillShape {
    float hub;  // above the ground
    int blades;
    float length;  // of a blade, from the hub's centre
    float speed;   // degrees per second: positive helps, negative hinders
};
constexpr MillShape kHelpingMill{12.0f, 3, 11.0f, 5.0f};
constexpr MillShape kHinderingMill{13.0f, 2, 9.4f, -5.0f};

class Builder {
  public:
    Builder(const CourseRequest& r, const Mood& mood)
        : rng_(r.seed * 0x9e3779b97f4a7c15ull + 7), request_(r), mood_(mood) {}

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Flat ground from the end of the last box to x.
    void GroundTo(float x1, const std::string& name) {
        if (x1 <= groundFrom_ + 0.01f) return;
        ground_.push_back(
            {{"name", name},
             {"position", Vec(0.5f * (groundFrom_ + x1), top_ - 0.5f * kGroundDepth, kLaneCentre)},
             {"rotation", Vec(0, 0, 0)},
             {"size", Vec(x1 - groundFrom_, kGroundDepth, kCourseDepth)},
             {"material", Grass()},
             {"physicsMaterial", Physics(0.8f)}});
        groundFrom_ = x1;
    }

    json Grass() const { return Material("grass", mood_.grass[0], mood_.grass[1], mood_.grass[2]); }

    void Coins(float x, float y, int count, float dx, float dy = 0.0f) {
        if (count <= 0) return;
        json c{{"kind", "coin"}, {"position", Vec(x, y, 0)}, {"speed", 180}};
        if (count > 1) {
            c["count"] = count;
            c["step"] = Vec(dx, dy, 0);
        }
        pieces_.push_back(std::move(c));
    }

    void Stretch(const std::string& piece, float x0, float x1) {
        stretches_.push_back({piece, x0, x1});
    }

    // A flat run with a coin row along it.
    void Run(float length) {
        const float x0 = x_;
        const int coins = std::max(0, static_cast<int>((length - 3.0f) / 2.0f));
        Coins(x0 + 2.0f, top_ + kCoinHeight, std::min(coins, 6), 2.0f);
        x_ += length;
        Stretch("ground", x0, x_);
    }

    void Steps() {
        const int steps = Int(1, 2);
        for (int i = 0; i < steps; ++i) {
            GroundTo(x_, fmt::format("ground {}", ground_.size() + 1));
            top_ -= 1.0f;
            Run(6.0f);
        }
    }

    // A slope of 9.5 degrees rising 2 over 12.
    void Slope() {
        GroundTo(x_, fmt::format("ground {}", ground_.size() + 1));
        const float rise = 2.0f, run = 12.0f;
        const float angle = std::atan2(rise, run);
        const float length = std::sqrt(rise * rise + run * run);
        const float thick = 2.0f;
        // The top face runs from (x, top) to (x + run, top + rise).
        const float cx = x_ + 0.5f * run + std::sin(angle) * 0.5f * thick;
        const float cy = top_ + 0.5f * rise - std::cos(angle) * 0.5f * thick;
        ground_.push_back({{"name", fmt::format("slope {}", ++slopes_)},
                           {"position", Vec(cx, cy, kLaneCentre)},
                           {"rotation", Vec(0, 0, angle * 180.0f / 3.14159265f)},
                           {"size", Vec(length, thick, kCourseDepth)},
                           {"material", Grass()},
                           {"physicsMaterial", Physics(0.8f)}});
        Coins(x_ + 2.0f, top_ + kCoinHeight + 2.0f * rise / run + 0.05f, 5, 2.0f,
              2.0f * rise / run);
        Stretch(fmt::format("slope {}", slopes_), x_, x_ + run);
        x_ += run;
        top_ += rise;
        groundFrom_ = x_;
    }

    void LaunchPad() {
        const std::string name = fmt::format("pad {}", ++pads_);
        pieces_.push_back({{"kind", "launchPad"},
                           {"name", name},
                           {"position", Vec(x_ + 1.0f, top_ + 2.0f, kLaneCentre)},
                           {"size", Vec(2, 4, kPieceDepth)},
                           {"material", Material("pad", 0.95f, 0.8f, 0.2f)},
                           {"impulse", Vec(13, 17, 0)}});
        Coins(x_ + 4.0f, top_ + 2.5f, 4, 1.5f, 0.3f);
        Stretch(name, x_, x_ + 12.0f);
        x_ += 12.0f;
    }

    void Turntables() {
        const std::string name = fmt::format("turntables {}", ++turntables_);
        const bool yoyo = request_.difficulty > 0.4 && Int(0, 1) == 1;
        const float speed = std::round(Uniform(22.0f, 30.0f));
        const int direction = Int(0, 1) ? 1 : -1;
        for (int lane = 0; lane < 3; ++lane) {
            pieces_.push_back({{"kind", "rotatingPlatform"},
                               {"name", fmt::format("{} (lane {})", name, lane + 1)},
                               {"position", Vec(x_ + 4.0f, top_ + 0.1f, 4.0f * lane)},
                               {"parts", json::array({{{"shape",
                                                        {{"shape", "cylinder"},
                                                         {"radius", 1.9f},
                                                         {"height", 0.4f},
                                                         {"sides", 24},
                                                         {"axis", 1}}}}})},
                               {"material", Material("turntable", 0.35f, 0.55f, 0.85f)},
                               {"physicsMaterial", Physics(0.8f)},
                               {"upperLimit", yoyo ? 0.7f : 0.0f},
                               {"lowerLimit", yoyo ? 0.7f : 0.0f},
                               {"delay", 0},
                               {"rotateSpeed", speed},
                               {"direction", direction},
                               {"yoyo", yoyo},
                               {"rotateHorizontal", true}});
        }
        Coins(x_ + 1.0f, top_ + 1.6f + (yoyo ? 0.4f : 0.0f), 5, 1.5f);
        Stretch(name, x_, x_ + 8.0f);
        x_ += 8.0f;
    }

    // Logs across the lanes over a gap in the ground; `hindering` of them turn walkers back.
    void Rollers(int count, int hindering) {
        const std::string name = fmt::format("rollers {}", ++rollers_);
        GroundTo(x_, fmt::format("ground {}", ground_.size() + 1));
        const float spacing = 1.3f, radius = 0.6f;
        const float first = x_ + radius;
        const float speed = std::round(Uniform(70.0f, 90.0f));
        for (int i = 0; i < count; ++i) {
            const bool back = i >= count - hindering;
            pieces_.push_back({{"kind", "rotatingPlatform"},
                               {"name", fmt::format("{} log {}", name, i + 1)},
                               {"position", Vec(first + spacing * i, top_ - radius, kLaneCentre)},
                               {"parts", json::array({{{"shape",
                                                        {{"shape", "cylinder"},
                                                         {"radius", radius},
                                                         {"height", kPieceDepth},
                                                         {"sides", 16},
                                                         {"axis", 2}}}}})},
                               {"material", back ? Material("hindering log", 0.6f, 0.35f, 0.2f)
                                                 : Material("log", 0.55f, 0.4f, 0.25f)},
                               {"physicsMaterial", Physics(0.8f)},
                               {"upperLimit", 0},
                               {"lowerLimit", 0},
                               {"delay", 0},
                               {"rotateSpeed", back ? 60.0f : speed},
                               {"direction", back ? 1 : -1},
                               {"yoyo", false},
                               {"rotateHorizontal", false}});
        }
        const float last = first + spacing * (count - 1);
        Coins(first + 0.5f, top_ + 1.6f, std::min(count - 1, 6), 1.6f);
        const float end = last + radius + 0.2f;
        Stretch(name, x_, end);
        x_ = end;
        groundFrom_ = end;
    }

    void BobbingBridge() {
        const std::string name = fmt::format("bridge {}", ++bridges_);
        GroundTo(x_, fmt::format("ground {}", ground_.size() + 1));
        // Hard bridges leave slots of 0.1 between platforms that bob out of step, easy ones none:
        // a wider slot holds the hooked tips of legs (kMaxSlot).
        const float width = request_.difficulty > 0.6 ? 3.9f : 4.0f;
        const int count = 3;
        for (int i = 0; i < count; ++i) {
            pieces_.push_back(
                {{"kind", "hoveringPlatform"},
                 {"name", fmt::format("{} platform {}", name, i + 1)},
                 {"position", Vec(x_ + 2.0f + 4.0f * i, top_ - 1.1f, kLaneCentre)},
                 {"parts",
                  json::array(
                      {{{"shape", {{"shape", "box"}, {"size", Vec(width, 0.6f, kPieceDepth)}}}}})},
                 {"material", Material("platform", 0.55f, 0.4f, 0.3f)},
                 {"physicsMaterial", Physics(0.8f)},
                 {"upperLimit", 0.7f},
                 {"lowerLimit", 0.7f},
                 {"delay", 0.7f * i}});
        }
        Coins(x_ + 1.0f, top_ + 0.5f, 7, 1.5f);
        const float end = x_ + 4.0f * count;
        Stretch(name, x_, end);
        x_ = end;
        groundFrom_ = end;
    }

    // A lift up onto a ledge 1.6 higher.
    void Lift() {
        const std::string name = fmt::format("lift {}", ++lifts_);
        GroundTo(x_, fmt::format("ground {}", ground_.size() + 1));
        pieces_.push_back(
            {{"kind", "hoveringPlatform"},
             {"name", name},
             {"position", Vec(x_ + 2.5f, top_ - 0.3f, kLaneCentre)},
             {"parts",
              json::array(
                  {{{"shape", {{"shape", "box"}, {"size", Vec(5.0f, 0.6f, kPieceDepth)}}}}})},
             {"material", Material("lift", 0.55f, 0.45f, 0.35f)},
             {"physicsMaterial", Physics(0.8f)},
             {"upperLimit", 1.6f},
             {"lowerLimit", 1.6f},
             {"delay", 0}});
        Stretch(name, x_, x_ + 5.0f);
        x_ += 5.0f;
        groundFrom_ = x_;
        top_ += 1.6f;
    }

    void Mill(const MillShape& shape) {
        const bool helping = shape.speed > 0.0f;
        const std::string name =
            fmt::format("{} mill {}", helping ? "helping" : "hindering", ++mills_);
        const float cx = x_ + shape.length;
        json parts = json::array({{{"shape",
                                    {{"shape", "cylinder"},
                                     {"radius", 0.4f},
                                     {"height", kPieceDepth},
                                     {"sides", 16},
                                     {"axis", 2}}}}});
        for (int i = 0; i < shape.blades; ++i) {
            const float a = 360.0f / shape.blades * i;
            const float r = a * 3.14159265f / 180.0f;
            parts.push_back(
                {{"shape", {{"shape", "box"}, {"size", Vec(0.35f, shape.length, kPieceDepth)}}},
                 {"position",
                  Vec(0.5f * shape.length * std::sin(r), -0.5f * shape.length * std::cos(r), 0)},
                 {"rotation", Vec(0, 0, a)}});
        }
        pieces_.push_back({{"kind", "mill"},
                           {"name", name},
                           {"position", Vec(cx, top_ + shape.hub, kLaneCentre)},
                           {"parts", std::move(parts)},
                           {"material", Material("mill", 0.8f, 0.3f, 0.25f)},
                           {"physicsMaterial", Physics(0.2f)},
                           {"EulerAngleVelocity", Vec(0, 0, shape.speed)}});
        Coins(x_ + 1.0f, top_ + kCoinHeight, static_cast<int>(shape.length), 2.0f);
        Stretch(name, x_, x_ + 2.0f * shape.length);
        x_ += 2.0f * shape.length;
    }

    void Lay(Piece p) {
        const float d = static_cast<float>(request_.difficulty);
        switch (p) {
            case Piece::Steps:
                Steps();
                break;
            case Piece::Slope:
                Slope();
                break;
            case Piece::LaunchPad:
                LaunchPad();
                break;
            case Piece::Turntables:
                Turntables();
                break;
            case Piece::HelpingRollers:
                Rollers(Int(5, 8), 0);
                break;
            case Piece::BobbingBridge:
                BobbingBridge();
                break;
            case Piece::Lift:
                Lift();
                break;
            case Piece::MixedRollers:
                Rollers(Int(6, 9), d > 0.8f ? 3 : 2);
                break;
            case Piece::HelpingMill:
                Mill(kHelpingMill);
                break;
            case Piece::HinderingMill:
                Mill(kHinderingMill);
                break;
        }
    }

    json Scenery(float end) {
        json out = json::array();
        // The field lies as the authored levels' do, just under the start's ground: a course
        // that steps down runs below it, with the field behind it, and wide windows still see
        // land to their edges.
        const float fieldY = -0.7f;
        out.push_back(
            {{"kind", "field"},
             {"position", Vec(0.5f * end, fieldY, 62.5f)},
             {"size", Vec(end + 260.0f, 1.0f, 100.0f)},
             {"color", json::array({mood_.field[0], mood_.field[1], mood_.field[2], 1.0f})}});
        auto shade = [&](const float* c) {
            const float k = Uniform(0.88f, 1.05f);
            return json::array({std::min(1.0f, c[0] * k), std::min(1.0f, c[1] * k),
                                std::min(1.0f, c[2] * k), 1.0f});
        };
        for (float hx = -110.0f; hx < end + 110.0f && out.size() < 14; hx += Uniform(24.0f, 40.0f))
            out.push_back({{"kind", "hill"},
                           {"position", Vec(hx, fieldY - 1.3f, Uniform(80.0f, 98.0f))},
                           {"size", Vec(Uniform(30.0f, 55.0f), Uniform(12.0f, 26.0f), 20.0f)},
                           {"color", shade(mood_.hill)}});
        for (float tx = -12.0f; tx < end + 10.0f && out.size() < 40;
             tx += mood_.treeSpacing * Uniform(0.8f, 1.2f))
            out.push_back({{"kind", "tree"},
                           {"position", Vec(tx, fieldY + 0.7f, Uniform(14.5f, 19.0f))},
                           {"size",
                            [&] {
                                const float w = Uniform(1.9f, 2.8f);
                                return Vec(w, Uniform(3.6f, 5.0f), w);
                            }()},
                           {"color", shade(mood_.tree)}});
        for (int i = 0; i < mood_.clouds && out.size() < 47; ++i)
            out.push_back(
                {{"kind", "cloud"},
                 {"position", Vec(Uniform(-10.0f, end + 10.0f), maxTop_ + Uniform(15.0f, 18.5f),
                                  Uniform(40.0f, 60.0f))},
                 {"size", Vec(Uniform(7.5f, 10.0f), Uniform(2.5f, 3.2f), 4.0f)},
                 {"color", json::array({1.0f, 1.0f, 1.0f, 1.0f})}});
        out.push_back(
            {{"kind", "arch"},
             {"position", Vec(end, top_, 12.5f)},
             {"size", Vec(0.6f, 6.0f, 17.0f)},
             {"color", json::array({mood_.arch[0], mood_.arch[1], mood_.arch[2], 1.0f})}});
        return out;
    }

    GeneratedCourse Build() {
        const float d = std::clamp(static_cast<float>(request_.difficulty), 0.0f, 1.0f);
        const int count = 1 + static_cast<int>(std::lround(d * 4.0f));
        // Pieces no harder than the difficulty allows, the hardest within reach most likely.
        std::vector<Piece> pool;
        for (Piece p : kPieces)
            if (Hardness(p) <= d + 0.2f) pool.push_back(p);
        std::vector<Piece> chosen;
        for (int i = 0; i < count; ++i) {
            std::vector<double> weights;
            for (Piece p : pool) {
                const double gap = std::abs(Hardness(p) - d);
                double w = 1.0 / (0.15 + gap);
                if (!chosen.empty() && chosen.back() == p) w = 0.0;  // never the same twice running
                // At most one lift or slope climb per two pieces keeps the course in view.
                weights.push_back(w);
            }
            std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
            chosen.push_back(pool[pick(rng_)]);
        }
        // The first stretch: the spawn and room to draw, at least the ground a gap needs.
        groundFrom_ = -20.0f;
        x_ = 0.0f;
        Run(12.0f);
        for (Piece p : chosen) {
            Lay(p);
            minTop_ = std::min(minTop_, top_);
            maxTop_ = std::max(maxTop_, top_);
            Run(std::round(Uniform(kGroundBeforeGap, kGroundBeforeGap + 4.0f - 3.0f * d)));
        }
        // Long enough for a race of 15 s or more at a walker's pace (about 3 units a second).
        const float minLength = 50.0f + 30.0f * d;
        Run(std::max(4.0f, minLength - x_));
        const float end = std::round(x_);
        x_ = end;
        GroundTo(end + kRunOut, fmt::format("ground {}", ground_.size() + 1));
        pieces_.push_back({{"kind", "finishLine"},
                           {"name", "finish line"},
                           {"start", Vec(end, top_ + 0.05f, -3.5f)},
                           {"end", Vec(end, top_ + 0.05f, 11.5f)},
                           {"time", 18},
                           {"width", 0.5f},
                           {"color", json::array({1.0f, 1.0f, 1.0f, 0.9f})}});

        GeneratedCourse out;
        json& l = out.level;
        l["about"] = fmt::format(
            "Made by inkstride-sim --generate --seed {} --difficulty {:.2f} --walkers {}.",
            request_.seed, request_.difficulty, request_.walkers);
        l["name"] = request_.name.empty() ? fmt::format("Course {}", request_.seed) : request_.name;
        l["mood"] = mood_.name;
        l["mapSettings"] = {{"mapPlayerCount", request_.walkers},
                            {"mapStart", 0},
                            {"mapEnd", end},
                            {"mapBottomOverride", minTop_ - 10.0f}};
        l["playerSpawn"] = Vec(0, 3, 0);
        l["player2SpawnPos"] = Vec(-2, 3, 4);
        l["player3SpawnPos"] = Vec(2, 3, 8);
        l["camera"] = {
            {"position", Vec(0, 4, -14)}, {"rotation", Vec(10, 0, 0)}, {"fieldOfView", 50}};
        l["ground"] = ground_;
        l["coursePieces"] = pieces_;
        l["coinBurst"] = {{"spawnCount", 26}, {"spawnRadius", 1.3f}};
        l["scenery"] = Scenery(end);
        out.stretches = stretches_;
        return out;
    }

  private:
    std::mt19937_64 rng_;
    CourseRequest request_;
    const Mood& mood_;
    float x_ = 0.0f;           // where the next piece starts
    float top_ = 0.0f;         // the ground's height there
    float groundFrom_ = 0.0f;  // where the ground box being laid starts
    float minTop_ = 0.0f, maxTop_ = 0.0f;
    json ground_ = json::array();
    json pieces_ = json::array();
    std::vector<CourseStretch> stretches_;
    int slopes_ = 0, pads_ = 0, turntables_ = 0, rollers_ = 0, bridges_ = 0, lifts_ = 0, mills_ = 0;
};

// The walkable surface of the course at x, as the top of the ground, a slope, a log or a
// platform there; -infinity where there is none.
struct Surface {
    float x0, x1;
    float y0, y1;       // at x0 and x1
    float lift = 0.0f;  // how far a bobbing platform carries a walker up
};

std::vector<Surface> Surfaces(const json& level) {
    std::vector<Surface> out;
    for (const json& g : level["ground"]) {
        const float cx = g["position"][0], cy = g["position"][1];
        const float sx = g["size"][0], sy = g["size"][1];
        const float a = static_cast<float>(g["rotation"][2]) * 3.14159265f / 180.0f;
        // The top face of a box turned about z.
        const float tx = cx - std::sin(a) * 0.5f * sy, ty = cy + std::cos(a) * 0.5f * sy;
        const float hx = std::cos(a) * 0.5f * sx, hy = std::sin(a) * 0.5f * sx;
        out.push_back({tx - hx, tx + hx, ty - hy, ty + hy});
    }
    for (const json& p : level["coursePieces"]) {
        const std::string kind = p["kind"];
        if (kind != "rotatingPlatform" && kind != "hoveringPlatform") continue;
        if (p.contains("rotateHorizontal") && p["rotateHorizontal"].get<bool>()) continue;
        const float cx = p["position"][0], cy = p["position"][1];
        const float lift = p["upperLimit"];
        for (const json& part : p["parts"]) {
            const json& s = part["shape"];
            float half = 0.0f, up = 0.0f;
            if (s["shape"] == "box") {
                half = 0.5f * static_cast<float>(s["size"][0]);
                up = 0.5f * static_cast<float>(s["size"][1]);
            } else if (s["shape"] == "cylinder") {
                half = up = s["radius"];
            }
            out.push_back({cx - half, cx + half, cy + up, cy + up, lift});
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> CheckCourse(const nlohmann::ordered_json& level) {
    std::vector<std::string> broken;
    const std::vector<Surface> surfaces = Surfaces(level);
    const float end = level["mapSettings"]["mapEnd"];
    const float start = level["playerSpawn"][0];
    float liftAt = 0.0f;  // of the highest surface topAt found
    auto topAt = [&](float x) {
        float best = -1e9f;
        for (const Surface& s : surfaces) {
            if (x < s.x0 || x > s.x1) continue;
            const float y = s.y0 + (s.y1 - s.y0) * (x - s.x0) / std::max(1e-3f, s.x1 - s.x0);
            if (y > best) {
                best = y;
                liftAt = s.lift;
            }
        }
        return best;
    };
    auto groundAt = [&](float x) {
        for (const json& g : level["ground"]) {
            const float cx = g["position"][0], sx = g["size"][0];
            if (x >= cx - 0.5f * sx && x <= cx + 0.5f * sx) return true;
        }
        return false;
    };
    float uncovered = 0.0f, previous = topAt(start), previousLift = liftAt;
    const float step = 0.05f;
    for (float x = start; x <= end + kRunOut - 1.0f; x += step) {
        const float top = topAt(x);
        if (top < -1e8f) {
            uncovered += step;
            if (uncovered > kMaxUncovered + 1e-3f) {
                broken.push_back(fmt::format("a gap wider than {} at x {:.1f}", kMaxUncovered, x));
                uncovered = -1e9f;  // once per gap
            }
            continue;
        }
        const float lift = liftAt;
        if (uncovered > kMaxSlot + 1e-3f && uncovered <= kMaxUncovered + 1e-3f)
            broken.push_back(
                fmt::format("a slot of {:.2f} at x {:.1f} holds the tips of legs", uncovered, x));
        // A walker that falls through comes back 7 behind, over something to land on.
        if (uncovered > 0.0f && topAt(x - 7.0f - uncovered) < -1e8f)
            broken.push_back(fmt::format("nothing 7 before the gap ending at x {:.1f}", x));
        uncovered = 0.0f;
        // Up only by slopes or by riding a platform up to the ledge.
        if (top - previous > 0.5f + previousLift)
            broken.push_back(fmt::format("a ledge of {:.1f} up at x {:.1f}", top - previous, x));
        previous = top;
        previousLift = lift;
    }
    if (!groundAt(end) || !groundAt(end + kRunOut - 1.0f))
        broken.push_back("the finish is not on ground that runs on past it");
    const float bottom = level["mapSettings"]["mapBottomOverride"];
    for (const json& p : level["coursePieces"]) {
        if (p["kind"] != "coin") continue;
        const int count = p.value("count", 1);
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(p["position"][0]) +
                            (count > 1 ? static_cast<float>(p["step"][0]) * i : 0.0f);
            const float y = static_cast<float>(p["position"][1]) +
                            (count > 1 ? static_cast<float>(p["step"][1]) * i : 0.0f);
            // Over the path: above what is walked on there (or near it), within the body's reach.
            float below = -1e9f;
            for (float dx = -1.0f; dx <= 1.0f; dx += 0.25f)
                below = std::max(below, topAt(x + dx));
            if (below < bottom || y - below < 0.2f || y - below > 4.0f)
                broken.push_back(fmt::format("a coin at x {:.1f} is off the path", x));
        }
    }
    return broken;
}

GeneratedCourse GenerateCourse(const CourseRequest& request) {
    if (request.walkers < 1 || request.walkers > 3)
        throw std::runtime_error("--walkers: must be 1, 2 or 3");
    if (!(request.difficulty >= 0.0 && request.difficulty <= 1.0))
        throw std::runtime_error("--difficulty: must be between 0 and 1");
    std::string mood = request.mood;
    if (mood.empty()) mood = kMoods[request.seed % std::size(kMoods)].name;
    Builder b(request, MoodNamed(mood));
    GeneratedCourse course = b.Build();
    const std::vector<std::string> broken = CheckCourse(course.level);
    if (!broken.empty())
        throw std::runtime_error("the generated course breaks a rule: " + broken.front());
    return course;
}
