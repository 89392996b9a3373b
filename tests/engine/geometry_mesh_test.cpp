// The made shapes the game's characters and pickups are drawn with: they fill the bounds they are
// asked for (a drawn body stands for its box collider), their normals point out of them, and
// their triangles turn the way their normals do.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/geometry/Mesh.h"

namespace {

using engine::Mesh;

// Every normal unit length and, for a shape round about its middle, pointing away from it; every
// triangle wound clockwise seen from the side its normals face.
void ExpectOutward(const Mesh& m, const char* what) {
    ASSERT_EQ(m.normals().size(), m.vertices().size()) << what;
    for (std::size_t i = 0; i < m.vertices().size(); ++i) {
        ASSERT_NEAR(glm::length(m.normals()[i]), 1.0f, 1e-4f) << what << " vertex " << i;
    }
    int against = 0;
    const auto& v = m.vertices();
    const auto& n = m.normals();
    const auto& t = m.triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::vec3 e1 = v[t[i + 1]] - v[t[i]], e2 = v[t[i + 2]] - v[t[i]];
        const glm::vec3 face = glm::cross(e1, e2);
        // A triangle with two corners in one place faces nowhere. Its cross product is not
        // exactly zero where multiply-adds are fused (aarch64), so it is measured against the
        // lengths of its sides.
        if (glm::length(face) <= 1e-6f * glm::length(e1) * glm::length(e2)) continue;
        if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) < 0.0f) ++against;
    }
    EXPECT_EQ(against, 0) << what;
}

TEST(RenderMeshTest, ARoundedBoxFillsItsBoxWithRoundEdgesAndOutwardNormals) {
    struct Case {
        glm::vec3 size;
        float radius;
    };
    // Plain, the walker's body, and a radius past half the smallest side (a pill).
    for (const Case& c :
         {Case{{1, 1, 1}, 0.2f}, Case{{1.2f, 0.8f, 0.8f}, 0.24f}, Case{{2.0f, 0.5f, 1.0f}, 3.0f}}) {
        const auto m = Mesh::RoundedBox(c.size, c.radius, 10);
        const glm::vec3 h = c.size * 0.5f;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->boundsMax()[a], h[a], 1e-4f);
            EXPECT_NEAR(m->boundsMin()[a], -h[a], 1e-4f);
        }
        ExpectOutward(*m, "rounded box");
        for (std::size_t i = 0; i < m->vertices().size(); ++i)
            EXPECT_GT(glm::dot(m->normals()[i], m->vertices()[i]), 0.0f);
        // No vertex in the box's corners: the corner point is cut off by the rounding.
        const float r = std::min({c.radius, h.x, h.y, h.z});
        const glm::vec3 corner = h - glm::vec3(r);
        for (const glm::vec3& p : m->vertices())
            EXPECT_LE(glm::length(glm::max(glm::abs(p) - corner, glm::vec3(0.0f))), r + 1e-4f);
        // Its shadow is drawn from a plainer box of the same bounds.
        ASSERT_TRUE(m->shadowShape);
        EXPECT_LT(m->shadowShape->triangles().size() * 4, m->triangles().size());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->shadowShape->boundsMax()[a], h[a], 1e-4f);
            EXPECT_NEAR(m->shadowShape->boundsMin()[a], -h[a], 1e-4f);
        }
    }
    // The plainest box is its own shadow shape, and new vertices leave the old shape behind.
    EXPECT_FALSE(Mesh::RoundedBox({1, 1, 1}, 0.2f, 2)->shadowShape);
    const auto changed = Mesh::RoundedBox({1, 1, 1}, 0.2f, 6);
    changed->SetVertices(Mesh::Box({3, 3, 3})->vertices());
    EXPECT_FALSE(changed->shadowShape);
}

TEST(RenderMeshTest, ACoinHasARimStandingOverItsFieldAndAStarInTheField) {
    const float radius = 0.35f, thickness = 0.08f;
    const auto m = Mesh::Coin(radius, thickness, 32);
    EXPECT_NEAR(m->boundsMax().y, thickness * 0.5f, 1e-5f);
    EXPECT_NEAR(m->boundsMin().y, -thickness * 0.5f, 1e-5f);
    EXPECT_NEAR(m->boundsMax().x, radius, 1e-4f);
    ExpectOutward(*m, "coin");
    // Heights of the top face by distance from the middle: the centre (the star) stands over the
    // field around it, and the rim stands over both.
    float centre = -1, field = 1, rim = -1;
    for (const glm::vec3& p : m->vertices()) {
        if (p.y <= 0.0f) continue;
        const float r = glm::length(glm::vec2(p.x, p.z));
        if (r < 1e-5f) centre = std::max(centre, p.y);
        if (r > radius * 0.7f && r < radius * 0.81f) field = std::min(field, p.y);
        if (r > radius * 0.85f) rim = std::max(rim, p.y);
    }
    EXPECT_GT(centre, field);
    EXPECT_GT(rim, centre);
}

TEST(RenderMeshTest, AnArcPeaksAtItsOriginAndDroopsToBothEnds) {
    const auto m = Mesh::Arc(0.1f, 0.04f, 2.0f, 10);
    ExpectOutward(*m, "arc");
    EXPECT_NEAR(m->boundsMax().y, 0.02f, 1e-4f);
    EXPECT_LT(m->boundsMin().y, -0.03f);
    EXPECT_NEAR(m->boundsMax().x, -m->boundsMin().x, 1e-4f);
}

}  // namespace

// Smooth normals: a box's faces keep their own vertices, so each corner is three vertices with
// three face normals; smoothed, all three point out of the corner along its diagonal. A vertex
// no other shares keeps its normal, and the mesh's own normals stay flat.
TEST(RenderMeshTest, SmoothNormalsAverageTheFacesThatMeetAtAPosition) {
    const auto box = engine::Mesh::Box(glm::vec3(2.0f));
    const std::vector<glm::vec3> smooth = box->SmoothNormals();
    ASSERT_EQ(smooth.size(), box->vertices().size());
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        const glm::vec3 corner = glm::normalize(box->vertices()[i]);
        EXPECT_NEAR(glm::dot(smooth[i], corner), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(glm::length(box->normals()[i]), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(box->normals()[i], corner), 1.0f / std::sqrt(3.0f), 1e-5f) << i;
    }
    engine::Mesh single;
    single.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    single.SetTriangles({0, 1, 2});
    single.RecalculateNormals();
    for (const glm::vec3& n : single.SmoothNormals())
        EXPECT_NEAR(std::abs(n.z), 1.0f, 1e-5f);
}
