#include "game/level/GroundMarks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/ContentLoader.h"
#include "game/level/Scenery.h"

namespace {

// Line widths, in world units.
constexpr float kLaneLineWidth = 0.12f;
constexpr float kDistanceLineWidth = 0.18f;
constexpr float kStartLineWidth = 0.4f;
// The chequered band past the finish: two rows of squares this size, starting just past the
// finish line's own stripe.
constexpr float kCheckSize = 1.0f;
constexpr int kCheckRows = 2;
constexpr float kCheckGap = 0.3f;
// Paint lies this far over the ground's top, clear of it in the depth buffer.
constexpr float kPaintLift = 0.015f;
// The pit floor lies this far under the height where a walker counts as fallen.
constexpr float kPitFloorDrop = 0.5f;
// The meadow in front of the course lies this far under its lowest ground.
constexpr float kFrontStep = 0.6f;

const glm::vec4 kCheckLight{0.96f, 0.96f, 0.94f, 1.0f};
const glm::vec4 kCheckDark{0.13f, 0.13f, 0.16f, 1.0f};
const glm::vec4 kPitFloor{0.24f, 0.20f, 0.17f, 1.0f};

// Flat quads on one plane of constant y, gathered into one mesh (one draw for all of them).
class QuadSheet {
  public:
    explicit QuadSheet(float y) : y_(y) {}

    void Add(float x0, float x1, float z0, float z1) {
        if (!(x1 > x0) || !(z1 > z0)) return;
        const int base = static_cast<int>(vertices_.size());
        // Wound like the top face of a box.
        vertices_.insert(vertices_.end(), {{x0, y_, z0}, {x0, y_, z1}, {x1, y_, z1}, {x1, y_, z0}});
        triangles_.insert(triangles_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    bool empty() const { return vertices_.empty(); }

    std::shared_ptr<engine::Mesh> Build(const std::string& name) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = name;
        mesh->SetVertices(std::move(vertices_));
        mesh->SetTriangles(std::move(triangles_));
        mesh->SetNormals(std::vector<glm::vec3>(mesh->vertices().size(), {0.0f, 1.0f, 0.0f}));
        return mesh;
    }

  private:
    float y_;
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
};

float Brightness(glm::vec4 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Paint that reads on the ground it lies on: pale lines on grass, dirt and stone, dark ones on
// sand and snow.
glm::vec4 PaintFor(glm::vec4 ground) {
    const glm::vec3 c(ground);
    const glm::vec3 paint = Brightness(ground) > 0.7f
                                ? glm::mix(c, glm::vec3(0.22f, 0.2f, 0.18f), 0.45f)
                                : glm::mix(c, glm::vec3(1.0f), 0.62f);
    return {paint, 1.0f};
}

engine::GameObject* Show(engine::World& world, engine::Transform& parent, const std::string& name,
                         std::shared_ptr<engine::Mesh> mesh, glm::vec4 color) {
    engine::GameObject* o = world.CreateObject(name, &parent);
    o->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
    o->AddComponent<engine::MeshRenderer>()->material =
        std::make_shared<engine::Material>(name, color);
    return o;
}

// A ground piece's box in the world: where its frame sits and how far it reaches.
struct PieceFrame {
    glm::vec3 position;
    glm::mat3 rotation;
    glm::vec3 half;
    glm::vec3 min, max;  // world bounds

    explicit PieceFrame(const GroundPieceContent& p)
        : position(p.position),
          rotation(glm::mat3_cast(engine::EulerToQuat(p.rotation))),
          half(p.size * 0.5f),
          min(std::numeric_limits<float>::max()),
          max(std::numeric_limits<float>::lowest()) {
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1 ? 1.0f : -1.0f) * half.x, (i & 2 ? 1.0f : -1.0f) * half.y,
                                   (i & 4 ? 1.0f : -1.0f) * half.z);
            const glm::vec3 w = position + rotation * corner;
            min = glm::min(min, w);
            max = glm::max(max, w);
        }
    }
    // Marks are laid in the box's own frame, on its top face. Only boxes that keep their z
    // axis across the course (flat, or tilted along the course like a slope) carry them.
    bool CarriesMarks() const { return std::abs(rotation[2].z) > 0.999f; }
    // The x in the box's frame of the point on its top face whose world x is `worldX`.
    float LocalX(float worldX) const {
        return (worldX - position.x - rotation[1].x * half.y) / rotation[0].x;
    }
    float LocalZ(float worldZ) const { return worldZ - position.z; }
};

}  // namespace

std::vector<float> LaneEdges(const LevelContent& level) {
    const glm::vec3 spawns[] = {level.playerSpawn, level.player2SpawnPos, level.player3SpawnPos};
    const int count = std::clamp(level.mapSettings.mapPlayerCount, 1, 3);
    std::vector<float> lanes;
    for (int i = 0; i < count; ++i)
        lanes.push_back(spawns[i].z);
    std::sort(lanes.begin(), lanes.end());
    lanes.erase(std::unique(lanes.begin(), lanes.end()), lanes.end());
    // The narrowest gap between neighbouring lanes is a lane's width.
    float width = kSingleLaneWidth;
    if (lanes.size() > 1) {
        width = std::numeric_limits<float>::max();
        for (std::size_t i = 1; i < lanes.size(); ++i)
            width = std::min(width, lanes[i] - lanes[i - 1]);
    }
    std::vector<float> edges{lanes.front() - width * 0.5f};
    for (std::size_t i = 1; i < lanes.size(); ++i)
        edges.push_back(std::min(lanes[i - 1] + width * 0.5f, (lanes[i - 1] + lanes[i]) * 0.5f));
    edges.push_back(lanes.back() + width * 0.5f);
    return edges;
}

std::vector<float> DistanceMarks(const LevelContent& level) {
    const float start = level.mapSettings.mapStart, end = level.mapSettings.mapEnd;
    std::vector<float> marks{start};
    // Stepped by count, not by adding, so a long course gathers no rounding.
    for (int i = 1; start + kDistanceMarkStep * static_cast<float>(i) < end; ++i)
        marks.push_back(start + kDistanceMarkStep * static_cast<float>(i));
    return marks;
}

void BuildGroundMarks(engine::World& world, const LevelContent& level) {
    engine::GameObject* root = world.CreateObject("Ground Marks");
    if (level.ground.empty()) return;
    const std::vector<float> edges = LaneEdges(level);
    const std::vector<float> marks = DistanceMarks(level);
    const float near = edges.front(), far = edges.back();
    const float start = level.mapSettings.mapStart, end = level.mapSettings.mapEnd;

    glm::vec3 courseMin(std::numeric_limits<float>::max());
    glm::vec3 courseMax(std::numeric_limits<float>::lowest());
    const GroundPieceContent* first = &level.ground.front();
    const GroundPieceContent* last = first;
    for (const GroundPieceContent& piece : level.ground) {
        const PieceFrame box(piece);
        if (box.min.x < PieceFrame(*first).min.x) first = &piece;
        if (box.max.x > PieceFrame(*last).max.x) last = &piece;
        courseMin = glm::min(courseMin, box.min);
        courseMax = glm::max(courseMax, box.max);
        if (!box.CarriesMarks()) continue;

        engine::GameObject* o = world.CreateObject(piece.name + " marks", &root->transform());
        o->transform().SetPosition(piece.position);
        o->transform().SetEulerAngles(piece.rotation);
        const glm::vec3 h = box.half;
        const float top = h.y + kPaintLift;
        auto clipX = [&](float a, float b) {
            return glm::vec2(std::max(a, -h.x), std::min(b, h.x));
        };
        auto clipZ = [&](float a, float b) {
            return glm::vec2(std::max(box.LocalZ(a), -h.z), std::min(box.LocalZ(b), h.z));
        };
        QuadSheet paint(top);
        for (float z : edges) {
            const glm::vec2 zs = clipZ(z - kLaneLineWidth * 0.5f, z + kLaneLineWidth * 0.5f);
            paint.Add(-h.x, h.x, zs.x, zs.y);
        }
        const glm::vec2 across = clipZ(near, far);
        for (float x : marks) {
            const float w = x == start ? kStartLineWidth : kDistanceLineWidth;
            const float lx = box.LocalX(x);
            const glm::vec2 xs = clipX(lx - w * 0.5f, lx + w * 0.5f);
            paint.Add(xs.x, xs.y, across.x, across.y);
        }
        if (!paint.empty())
            Show(world, o->transform(), piece.name + " paint", paint.Build(piece.name + " paint"),
                 PaintFor(piece.material ? piece.material->color : glm::vec4(1.0f)));

        // The chequered band past the finish, on the piece under it.
        QuadSheet light(top), dark(top);
        const int columns = std::max(1, static_cast<int>(std::lround((far - near) / kCheckSize)));
        const float square = (far - near) / static_cast<float>(columns);
        for (int row = 0; row < kCheckRows; ++row) {
            const float x0 = box.LocalX(end + kCheckGap + kCheckSize * static_cast<float>(row));
            const glm::vec2 xs = clipX(x0, x0 + kCheckSize / box.rotation[0].x);
            for (int col = 0; col < columns; ++col) {
                const float z0 = near + square * static_cast<float>(col);
                const glm::vec2 zs = clipZ(z0, z0 + square);
                ((row + col) % 2 ? dark : light).Add(xs.x, xs.y, zs.x, zs.y);
            }
        }
        if (!light.empty()) {
            Show(world, o->transform(), "finish checks light", light.Build("finish checks"),
                 kCheckLight);
            Show(world, o->transform(), "finish checks dark", dark.Build("finish checks"),
                 kCheckDark);
        }
    }

    // The land: the end pieces' ground carried on beyond them in their own colour, so the ground
    // runs on unbroken past the course's ends (the lines on it and the chequered band say where the
    // course is; a land of another shade meets the course in a seam that reads as a slope); in
    // front of it, a meadow a step lower, so the course stands as a bank across the whole world;
    // all of it deep enough to meet the pit floor.
    const float floorTop = level.mapSettings.mapBottomOverride - kPitFloorDrop;
    auto block = [&](const std::string& name, glm::vec3 lo, glm::vec3 hi, glm::vec4 color,
                     const GroundPieceContent* like = nullptr) {
        engine::GameObject* o =
            Show(world, root->transform(), name, engine::Mesh::Box(hi - lo), color);
        o->transform().SetPosition((lo + hi) * 0.5f);
        // A ground painted with a pattern (its colour then only tints it, and is often white) is
        // carried on in its own material, so the land beside it wears the same grass or sand.
        if (like && like->material && like->material->texture)
            o->GetComponent<engine::MeshRenderer>()->material = like->material;
    };
    auto shade = [](const GroundPieceContent& piece) {
        const glm::vec4 c = piece.material ? piece.material->color : glm::vec4(1.0f);
        return glm::vec4(glm::vec3(c), 1.0f);
    };
    const PieceFrame firstBox(*first), lastBox(*last);
    // As far back as the course's ground: reaching further, it would show as a step at the back
    // edge and its end face beside the course's corner.
    const float back = courseMax.z;
    block("land before the course", {firstBox.min.x - kLandReach, floorTop, courseMin.z},
          {firstBox.min.x, firstBox.max.y, back}, shade(*first), first);
    block("land after the course", {lastBox.max.x, floorTop, courseMin.z},
          {lastBox.max.x + kLandReach, lastBox.max.y, back}, shade(*last), last);
    float lowest = std::numeric_limits<float>::max();
    for (const GroundPieceContent& piece : level.ground)
        lowest = std::min(lowest, PieceFrame(piece).max.y);
    glm::vec4 meadow = shade(*first);
    for (const SceneryItemContent& item : level.scenery)
        if (item.kind == SceneryItemContent::Kind::Field) {
            meadow = item.color;
            break;
        }
    block("land in front of the course",
          {firstBox.min.x - kLandReach, floorTop, courseMin.z - kLandFront},
          {lastBox.max.x + kLandReach, lowest - kFrontStep, courseMin.z}, meadow);

    // The pit floor, under the whole course where a walker that falls is already out.
    block("pit floor", {courseMin.x, floorTop - 1.0f, courseMin.z}, {courseMax.x, floorTop, back},
          kPitFloor);
}
