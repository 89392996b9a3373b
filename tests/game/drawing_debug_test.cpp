// The mesh debug view: a pin per vertex of a leg, and removing them again.
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawing/CreationDebugVisualizer.h"
#include "game/drawing/ObjectCreator.h"
#include "game/level/LegTemplate.h"

using namespace engine;

namespace {

TEST(CreationDebugVisualizerTest, PinsEveryVertexAndRemovesEveryChild) {
    World world;
    FrameRunner runner(world);
    auto* creator = world.CreateObject("creator")->AddComponent<ObjectCreator>();
    creator->creationTemplate = MakeLegTemplate();
    ObjectCreatorSettings s;
    s.origin = {5, 3};  // away from the origin: pins stand off the mesh
    GameObject* leg = creator->Build({{0, 0, 0}, {1, 0, 0}}, s);
    auto* viz = leg->AddComponent<CreationDebugVisualizer>();
    viz->visualizePinTemplate = {"pin", [](GameObject&) {}};
    viz->Visualize();
    const Mesh& mesh = *leg->GetComponent<MeshFilter>()->mesh;
    EXPECT_EQ(viz->debugVertices, mesh.vertices());
    EXPECT_EQ(viz->debugTris, mesh.triangles());
    // compoundParent and 24 pins.
    ASSERT_EQ(leg->transform().childCount(), 25);
    const struct {
        int child;
        const char* name;
    } names[] = {{1, "0 (0)"}, {2, "1 (0)"}, {4, "3 (1)"}, {24, "23 (7)"}};
    for (const auto& n : names)
        EXPECT_EQ(leg->transform().GetChild(n.child)->gameObject().name(), n.name);
    // At the vertex's coordinates as a world position, not on the leg.
    EXPECT_NEAR(glm::length(leg->transform().GetChild(24)->position() - mesh.vertices()[23]), 0,
                1e-6f);
    EXPECT_NEAR(glm::length(leg->transform().GetChild(1)->position() - glm::vec3(0, -0.1f, -0.1f)),
                0, 1e-6f);

    viz->DeVisualize();
    EXPECT_TRUE(viz->debugVertices.empty());
    EXPECT_TRUE(viz->debugTris.empty());
    runner.Step(1.0 / 60.0);
    // Every child went, the collider holder too.
    EXPECT_EQ(leg->transform().childCount(), 0);
    EXPECT_EQ(world.Find("compoundParent", true), nullptr);
}

}  // namespace
