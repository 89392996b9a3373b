// The paint on the course's ground and the land around it: where the lane edges and the distance
// lines fall for a level's spawns and length, and what is built on a small course with a pit and
// a slope: paint on the top of every piece, the land carrying on past both ends at their height,
// a floor deep in the pit, and nothing of it solid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/content/ContentLoader.h"
#include "game/level/GroundMarks.h"

namespace {

LevelContent Level(int players, std::vector<float> laneZ, float start, float end) {
    LevelContent l;
    l.mapSettings.mapPlayerCount = players;
    l.mapSettings.mapStart = start;
    l.mapSettings.mapEnd = end;
    l.mapSettings.mapBottomOverride = -10.0f;
    laneZ.resize(3, 0.0f);
    l.playerSpawn = {0.0f, 3.0f, laneZ[0]};
    l.player2SpawnPos = {0.0f, 3.0f, laneZ[1]};
    l.player3SpawnPos = {0.0f, 3.0f, laneZ[2]};
    return l;
}

TEST(GroundMarksTest, LaneEdgesFollowTheSpawnsOfTheLevelsWalkers) {
    struct Case {
        const char* what;
        int players;
        std::vector<float> lanes;
        std::vector<float> edges;
    } cases[] = {
        {"one walker: one lane of the default width", 1, {0, 4, 8}, {-2, 2}},
        {"two walkers", 2, {0, 4, 8}, {-2, 2, 6}},
        {"three walkers", 3, {0, 4, 8}, {-2, 2, 6, 10}},
        {"spawns listed out of order", 3, {8, 0, 4}, {-2, 2, 6, 10}},
        {"uneven lanes take the narrowest gap as the width", 3, {0, 3, 9}, {-1.5, 1.5, 4.5, 10.5}},
        {"two walkers in one lane share it", 2, {4, 4, 0}, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LaneEdges(Level(c.players, c.lanes, 0, 40)), c.edges);
    }
}

TEST(GroundMarksTest, DistanceLinesRunFromTheStartEveryStepShortOfTheFinish) {
    struct Case {
        float start, end;
        std::vector<float> marks;
    } cases[] = {
        {0, 40, {0, 10, 20, 30}},  // none on the finish itself: it has its own band
        {0, 45, {0, 10, 20, 30, 40}},
        {5, 27, {5, 15, 25}},
        {0, 8, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DistanceMarks(Level(3, {0, 4, 8}, c.start, c.end)), c.marks)
            << c.start << " to " << c.end;
}

GroundPieceContent Piece(const char* name, glm::vec3 position, glm::vec3 size,
                         glm::vec3 rotation = {}) {
    GroundPieceContent p;
    p.name = name;
    p.position = position;
    p.size = size;
    p.rotation = rotation;
    p.material = std::make_shared<engine::Material>(name, glm::vec4(0.45f, 0.72f, 0.36f, 1.0f));
    return p;
}

// The world bounds of one object's mesh.
std::pair<glm::vec3, glm::vec3> Bounds(engine::GameObject& o) {
    const auto& mesh = o.GetComponent<engine::MeshFilter>()->mesh;
    const glm::mat4 m = o.transform().localToWorldMatrix();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& v : mesh->vertices()) {
        const glm::vec3 w(m * glm::vec4(v, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo, hi};
}

TEST(GroundMarksTest, ACourseWithAPitAndASlopeGetsPaintLandAndAPitFloor) {
    LevelContent level = Level(3, {0, 4, 8}, 0, 40);
    // Flat start to x 10, a pit to 14, a slope up 1 unit over 12, a flat top to 60.
    const float tilt = glm::degrees(std::atan2(1.0f, 12.0f));
    level.ground = {
        Piece("start", {-5, -6, 4}, {30, 12, 16}),
        // Its top runs from (14, 0) to (26, 1): the centre lies half its height under the middle.
        Piece("slope",
              {20.0f + 6.0f * std::sin(glm::radians(tilt)),
               0.5f - 6.0f * std::cos(glm::radians(tilt)), 4},
              {std::hypot(12.0f, 1.0f), 12, 16}, {0, 0, tilt}),
        Piece("top", {43, -5, 4}, {34, 12, 16}),
    };
    // The end pieces in colours of their own, which the land beside each carries on.
    const glm::vec4 sand(0.86f, 0.78f, 0.55f, 1.0f), stone(0.55f, 0.55f, 0.58f, 1.0f);
    level.ground.front().material->color = sand;
    level.ground.back().material->color = stone;
    // The last one painted with a pattern its colour only tints: its land wears the same material.
    level.ground.back().material->texture =
        std::make_shared<engine::Texture2D>(2, 2, engine::Texture2D::Format::Rgba8);
    engine::World world;
    BuildGroundMarks(world, level);
    engine::GameObject* root = world.Find("Ground Marks");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponentInChildren<engine::Collider>(true), nullptr);

    // Paint on each piece, just over its top and inside its length.
    struct Top {
        const char* piece;
        float x0, x1, y0, y1;
    } tops[] = {
        {"start paint", -20, 10, 0, 0}, {"slope paint", 14, 26, 0, 1}, {"top paint", 26, 60, 1, 1}};
    for (const Top& t : tops) {
        SCOPED_TRACE(t.piece);
        engine::GameObject* paint = world.Find(t.piece);
        ASSERT_NE(paint, nullptr);
        const auto [lo, hi] = Bounds(*paint);
        EXPECT_GE(lo.x, t.x0 - 0.05f);
        EXPECT_LE(hi.x, t.x1 + 0.05f);
        EXPECT_NEAR(lo.y, t.y0, 0.05f);
        EXPECT_NEAR(hi.y, t.y1, 0.05f);
        EXPECT_GE(lo.y, t.y0);  // over the ground, never in it
        // Across the three lanes' edges.
        EXPECT_NEAR(lo.z, -2.06f, 0.01f);
        EXPECT_NEAR(hi.z, 10.06f, 0.01f);
    }
    // The chequered band lies on the last piece, just past the finish.
    engine::GameObject* checks = world.Find("finish checks dark");
    ASSERT_NE(checks, nullptr);
    const auto [clo, chi] = Bounds(*checks);
    EXPECT_GT(clo.x, 40.0f);
    EXPECT_LT(chi.x, 43.0f);

    // The land meets the end pieces at their tops, as far back as they reach, in their colours
    // (no seam where the course ends), and runs far out from them; the meadow in front lies a
    // step under the lowest ground; all of it reaches down to the pit floor.
    struct Land {
        const char* name;
        glm::vec3 lo, hi;
        glm::vec4 color;
    } lands[] = {
        {"land before the course", {-20 - kLandReach, -10.5f, -4}, {-20, 0, 12}, sand},
        {"land after the course", {60, -10.5f, -4}, {60 + kLandReach, 1, 12}, stone},
        {"land in front of the course",
         {-20 - kLandReach, -10.5f, -4 - kLandFront},
         {60 + kLandReach, -0.6f, -4},
         sand},
    };
    for (const Land& l : lands) {
        SCOPED_TRACE(l.name);
        engine::GameObject* land = world.Find(l.name);
        ASSERT_NE(land, nullptr);
        const auto [lo, hi] = Bounds(*land);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], l.lo[k], 1e-2f) << k;
            EXPECT_NEAR(hi[k], l.hi[k], 1e-2f) << k;
        }
        EXPECT_EQ(land->GetComponent<engine::MeshRenderer>()->material->color, l.color);
    }
    EXPECT_EQ(world.Find("land after the course")->GetComponent<engine::MeshRenderer>()->material,
              level.ground.back().material);
    EXPECT_EQ(world.Find("land before the course")
                  ->GetComponent<engine::MeshRenderer>()
                  ->material->texture,
              nullptr);
    // The pit floor spans the course, below where a walker counts as fallen.
    engine::GameObject* floor = world.Find("pit floor");
    ASSERT_NE(floor, nullptr);
    const auto [flo, fhi] = Bounds(*floor);
    EXPECT_LT(fhi.y, level.mapSettings.mapBottomOverride);
    EXPECT_LE(flo.x, -20.0f);
    EXPECT_GE(fhi.x, 60.0f);
}

}  // namespace
