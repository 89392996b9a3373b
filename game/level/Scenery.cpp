#include "game/level/Scenery.h"

#include <fmt/format.h>

#include <map>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

using Kind = SceneryItemContent::Kind;

// Unit shapes shared by every object; each object scales its own.
const std::shared_ptr<engine::Mesh>& UnitSphere() {
    static const std::shared_ptr<engine::Mesh> mesh = engine::Mesh::Sphere(0.5f, 10, 16);
    return mesh;
}
const std::shared_ptr<engine::Mesh>& UnitBox() {
    static const std::shared_ptr<engine::Mesh> mesh = engine::Mesh::Box(glm::vec3(1.0f));
    return mesh;
}
const std::shared_ptr<engine::Mesh>& UnitCylinder() {
    static const std::shared_ptr<engine::Mesh> mesh = engine::Mesh::Cylinder(0.5f, 1.0f, 10, 1);
    return mesh;
}

class Builder {
  public:
    Builder(engine::World& world, engine::Transform& root) : world_(world), root_(root) {}

    void Part(const std::string& name, const std::shared_ptr<engine::Mesh>& mesh, glm::vec3 at,
              glm::vec3 scale, glm::vec4 color) {
        engine::GameObject* o = world_.CreateObject(name, &root_);
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        o->AddComponent<engine::MeshFilter>()->mesh = mesh;
        o->AddComponent<engine::MeshRenderer>()->material = MaterialFor(color);
    }

  private:
    // Objects of one colour share one material.
    const std::shared_ptr<engine::Material>& MaterialFor(glm::vec4 c) {
        const auto key = std::tuple{c.r, c.g, c.b, c.a};
        auto& m = materials_[key];
        if (!m)
            m = std::make_shared<engine::Material>(
                fmt::format("scenery {:.2f} {:.2f} {:.2f}", c.r, c.g, c.b), c);
        return m;
    }

    engine::World& world_;
    engine::Transform& root_;
    std::map<std::tuple<float, float, float, float>, std::shared_ptr<engine::Material>> materials_;
};

// How deep a field's land reaches under its top.
constexpr float kFieldDepth = 16.0f;

constexpr glm::vec4 kTrunkColor{0.42f, 0.30f, 0.20f, 1.0f};

}  // namespace

engine::GameObject* BuildScenery(engine::World& world,
                                 const std::vector<SceneryItemContent>& items) {
    engine::GameObject* root = world.CreateObject("Scenery");
    Builder b(world, root->transform());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SceneryItemContent& s = items[i];
        const std::string name = "scenery " + std::to_string(i);
        const glm::vec3 p = s.position;
        switch (s.kind) {
            case Kind::Hill:
            case Kind::Cloud:
                b.Part(name, UnitSphere(), p, s.size, s.color);
                if (s.kind == Kind::Cloud) {
                    // Two smaller puffs either side make a cloud of one ball.
                    const glm::vec3 puff = s.size * glm::vec3(0.55f, 0.7f, 0.7f);
                    b.Part(name + " puff", UnitSphere(),
                           p + glm::vec3(-0.45f * s.size.x, -0.1f * s.size.y, 0.0f), puff, s.color);
                    b.Part(name + " puff", UnitSphere(),
                           p + glm::vec3(0.45f * s.size.x, -0.15f * s.size.y, 0.0f), puff, s.color);
                }
                break;
            case Kind::Field: {
                // A field is the top of the land behind the course: it reaches down to the pits'
                // depth, so no window sees under it where the course lies lower.
                const float top = p.y + s.size.y * 0.5f;
                const float depth = std::max(s.size.y, kFieldDepth);
                b.Part(name, UnitBox(), {p.x, top - depth * 0.5f, p.z}, {s.size.x, depth, s.size.z},
                       s.color);
                break;
            }
            case Kind::Tree: {
                // A trunk of a third of the height, the crown over it.
                const float trunk = s.size.y / 3.0f;
                const float width = std::max(0.15f, s.size.x * 0.15f);
                b.Part(name + " trunk", UnitCylinder(), p + glm::vec3(0.0f, trunk * 0.5f, 0.0f),
                       {width, trunk, width}, kTrunkColor);
                const float crown = s.size.y - trunk;
                b.Part(name + " crown", UnitSphere(),
                       p + glm::vec3(0.0f, trunk + crown * 0.5f, 0.0f), {s.size.x, crown, s.size.z},
                       s.color);
                break;
            }
            case Kind::Arch: {
                // A post on the far side and a beam over the lanes towards the camera.
                const float t = s.size.x;
                b.Part(name + " post", UnitBox(), p + glm::vec3(0.0f, s.size.y * 0.5f, 0.0f),
                       {t, s.size.y, t}, s.color);
                b.Part(name + " beam", UnitBox(),
                       p + glm::vec3(0.0f, s.size.y - t * 0.5f, t * 0.5f - s.size.z * 0.5f),
                       {t, t, s.size.z}, s.color);
                break;
            }
        }
    }
    return root;
}
