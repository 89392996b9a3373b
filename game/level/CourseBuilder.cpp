#include "game/level/CourseBuilder.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/content/ContentLoader.h"
#include "game/race/Coin.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/FinishLine.h"
#include "game/race/HoveringPlatformController.h"
#include "game/race/KinematicFollower.h"
#include "game/race/RotatingMill.h"
#include "game/race/RotatingPlatformController.h"
#include "game/race/Tristana.h"

namespace {

// The walker's body is a box of 1.2 x 0.8. A coin picks up a body that passes
// through a column this wide, from the ground under a coin 1.3 up (1.6 below
// it) to 4.1 above it: however tall the drawn legs lift the body, the walker
// that walks over a coin takes it.
constexpr float kCoinPickupRadius = 0.6f;
constexpr float kCoinPickupBelow = 1.0f;
constexpr float kCoinPickupAbove = 3.5f;
constexpr float kCoinRadius = 0.35f;
constexpr float kCoinThickness = 0.08f;
constexpr float kBurstCoinScale = 0.5f;
constexpr float kPadPlateThickness = 0.1f;

const std::shared_ptr<engine::Mesh>& CoinMesh() {
    static const std::shared_ptr<engine::Mesh> mesh =
        engine::Mesh::Coin(kCoinRadius, kCoinThickness, 20);
    return mesh;
}

// Polished gold: lit, so the rim and the star stand out of the face, with a sharp highlight
// that flashes as the coin turns, and a glow of its own so the side the light leaves dark still
// reads as gold.
const std::shared_ptr<engine::Material>& CoinMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m =
            std::make_shared<engine::Material>("coin gold", glm::vec4(1.0f, 0.76f, 0.18f, 1.0f));
        m->specular = 1.0f;
        m->shininess = 36.0f;
        m->emission = 0.45f;
        return m;
    }();
    return material;
}

void Place(engine::GameObject& o, const glm::vec3& position, const glm::vec3& rotation) {
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(rotation);
}

// The drawn mesh of a box part: the box with its edges rounded off by a tenth of its thinnest side
// (at most 0.15), one mesh per size.
std::shared_ptr<engine::Mesh> BevelledBox(const glm::vec3& size) {
    static std::map<std::tuple<float, float, float>, std::shared_ptr<engine::Mesh>> made;
    std::shared_ptr<engine::Mesh>& mesh = made[{size.x, size.y, size.z}];
    if (!mesh) {
        const float thinnest = std::min({size.x, size.y, size.z});
        mesh = engine::Mesh::RoundedBox(size, std::min(0.15f, thinnest * 0.1f), 2);
    }
    return mesh;
}

// One solid part: its mesh and a collider of the same shape (a cylinder collides
// as the convex hull of its mesh).
void AddPart(engine::World& world, engine::Transform& parent, const CoursePartContent& part,
             const CoursePieceContent& piece, int index) {
    engine::GameObject* o =
        world.CreateObject(piece.name + " part " + std::to_string(index), &parent);
    o->transform().SetLocalPosition(part.position);
    o->transform().SetLocalEulerAngles(part.rotation);
    engine::Collider* collider = nullptr;
    const ShapeContent& s = part.shape;
    if (s.kind == "box") {
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(s.size);
        collider = box;
    } else if (s.kind == "sphere") {
        auto* sphere = o->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(s.radius);
        collider = sphere;
    } else {
        auto* hull = o->AddComponent<engine::MeshCollider>();
        hull->SetSharedMesh(s.mesh);
        hull->SetConvex(true);
        collider = hull;
    }
    collider->SetSharedMaterial(piece.physicsMaterial);
    // A box is drawn with bevelled edges (a toy's, and the light picks the edge out); it still
    // collides as the plain box.
    o->AddComponent<engine::MeshFilter>()->mesh = s.kind == "box" ? BevelledBox(s.size) : s.mesh;
    auto* look = o->AddComponent<engine::MeshRenderer>();
    look->material = piece.material;
    look->castShadows = true;
}

engine::Rigidbody* AddKinematicBody(engine::GameObject& o) {
    auto* rb = o.AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
    return rb;
}

// A platform: the controller's object, which the controller tweens and turns,
// and the solid body beside it that follows it by physics moves.
template <typename Controller>
Controller* BuildPlatform(engine::World& world, engine::Transform& course,
                          const CoursePieceContent& piece) {
    engine::GameObject* pivot = world.CreateObject(piece.name, &course);
    Place(*pivot, piece.position, piece.rotation);
    auto* controller = pivot->AddComponent<Controller>();
    controller->upperLimit = piece.upperLimit;
    controller->lowerLimit = piece.lowerLimit;
    controller->delay = piece.delay;

    engine::GameObject* body = world.CreateObject(piece.name + " body", &course);
    Place(*body, piece.position, piece.rotation);
    auto* follower = body->AddComponent<KinematicFollower>();
    follower->leader = &pivot->transform();
    follower->rb = AddKinematicBody(*body);
    for (std::size_t i = 0; i < piece.parts.size(); ++i)
        AddPart(world, body->transform(), piece.parts[i], piece, static_cast<int>(i));
    return controller;
}

void BuildMill(engine::World& world, engine::Transform& course, const CoursePieceContent& piece) {
    engine::GameObject* o = world.CreateObject(piece.name, &course);
    Place(*o, piece.position, piece.rotation);
    auto* mill = o->AddComponent<RotatingMill>();
    mill->rb = AddKinematicBody(*o);
    mill->EulerAngleVelocity = piece.EulerAngleVelocity;
    for (std::size_t i = 0; i < piece.parts.size(); ++i)
        AddPart(world, o->transform(), piece.parts[i], piece, static_cast<int>(i));
}

// The pad's trigger is the box `size` around its position; the plate lies on
// the trigger's floor.
void BuildLaunchPad(engine::World& world, engine::Transform& course,
                    const CoursePieceContent& piece) {
    engine::GameObject* o = world.CreateObject(piece.name, &course);
    Place(*o, piece.position, piece.rotation);
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->SetSize(piece.size);
    trigger->SetTrigger(true);
    o->AddComponent<Tristana>()->impulse = piece.impulse;
    engine::GameObject* plate = world.CreateObject(piece.name + " plate", &o->transform());
    plate->transform().SetLocalPosition({0.0f, (kPadPlateThickness - piece.size.y) * 0.5f, 0.0f});
    plate->AddComponent<engine::MeshFilter>()->mesh =
        engine::Mesh::Box({piece.size.x, kPadPlateThickness, piece.size.z});
    auto* plateLook = plate->AddComponent<engine::MeshRenderer>();
    plateLook->material = piece.material;
    plateLook->castShadows = true;
}

void BuildFinishLine(engine::World& world, engine::Transform& course,
                     const CoursePieceContent& piece) {
    engine::GameObject* startMarker = world.CreateObject(piece.name + " start", &course);
    startMarker->transform().SetPosition(piece.start);
    engine::GameObject* endMarker = world.CreateObject(piece.name + " end", &course);
    endMarker->transform().SetPosition(piece.end);

    engine::GameObject* o = world.CreateObject(piece.name, &course);
    o->transform().SetPosition(piece.start);
    auto* trail = o->AddComponent<engine::TrailRenderer>();
    trail->startWidth = piece.width;
    trail->endWidth = piece.width;
    trail->startColor = piece.color;
    trail->endColor = piece.color;
    auto* line = o->AddComponent<FinishLine>();
    line->time = piece.time;
    line->trailRenderer = trail;
    line->startT = &startMarker->transform();
    line->endT = &endMarker->transform();
}

void BuildCoin(engine::World& world, engine::Transform& course, const CoursePieceContent& piece) {
    engine::GameObject* o = world.CreateObject(piece.name, &course);
    // Turned to face the camera; the coin spins about its own z, which now points up.
    Place(*o, piece.position, {90.0f, 0.0f, 0.0f});
    AddCoinLook(*o);
    // A column under and over the coin: the body of a walker on tall legs passes
    // high over a coin its legs stride across, and that walker has walked over it.
    // The column stands along the coin's spin axis, so the spin never moves it.
    const float below = kCoinPickupBelow, above = kCoinPickupAbove;
    auto* trigger = o->AddComponent<engine::CapsuleCollider>();
    trigger->SetRadius(kCoinPickupRadius);
    trigger->SetHeight(below + above + 2.0f * kCoinPickupRadius);
    trigger->SetDirection(2);
    const glm::vec3 centre(0.0f, 0.5f * (above - below), 0.0f);
    trigger->SetCenter(glm::inverse(o->transform().rotation()) * centre);
    trigger->SetTrigger(true);
    o->AddComponent<Coin>()->speed = piece.speed;
}

}  // namespace

void AddCoinLook(engine::GameObject& coin) {
    coin.AddComponent<engine::MeshFilter>()->mesh = CoinMesh();
    auto* look = coin.AddComponent<engine::MeshRenderer>();
    look->material = CoinMaterial();
    // No outline: a course holds dozens of coins, and the rim already draws their edge.
}

engine::Template MakeBurstCoinTemplate() {
    return {kBurstCoinPool, [](engine::GameObject& root) {
                // Half a course coin: the burst flies close in front of the camera.
                root.transform().SetLocalScale(glm::vec3(kBurstCoinScale));
                AddCoinLook(root);
            }};
}

void BuildCoursePieces(engine::World& world, engine::Transform& course, const LevelContent& level) {
    for (const CoursePieceContent& piece : level.coursePieces) {
        if (piece.kind == "coin") {
            BuildCoin(world, course, piece);
        } else if (piece.kind == "finishLine") {
            BuildFinishLine(world, course, piece);
        } else if (piece.kind == "hoveringPlatform") {
            BuildPlatform<HoveringPlatformController>(world, course, piece);
        } else if (piece.kind == "rotatingPlatform") {
            auto* spin = BuildPlatform<RotatingPlatformController>(world, course, piece);
            spin->rotateSpeed = piece.rotateSpeed;
            spin->direction = piece.direction;
            spin->yoyo = piece.yoyo;
            spin->rotateHorizontal = piece.rotateHorizontal;
        } else if (piece.kind == "mill") {
            BuildMill(world, course, piece);
        } else if (piece.kind == "launchPad") {
            BuildLaunchPad(world, course, piece);
        }
    }
}

EndgameCoinManager* BuildEndgameCoinManager(engine::World& world, engine::Camera& mainCamera,
                                            const CoinBurstContent& burst,
                                            glm::vec2 counterOnScreen,
                                            engine::RectTransform* counterIcon) {
    engine::Transform& cam = mainCamera.transform();
    engine::GameObject* marker = world.CreateObject("CoinSpawnMarker", &cam);
    marker->transform().SetLocalPosition(burst.spawnMarker);
    // Under the counter as the camera sees the screen now; the photo only moves the camera.
    const glm::vec3 onScreen(counterOnScreen.x * static_cast<float>(engine::Screen::width()),
                             counterOnScreen.y * static_cast<float>(engine::Screen::height()),
                             burst.gatheringDepth);
    engine::GameObject* target = world.CreateObject("CoinGatheringTarget", &cam);
    target->transform().SetPosition(mainCamera.ScreenToWorldPoint(onScreen));

    engine::GameObject* o = world.CreateObject("EndgameCoinManager");
    auto* manager = o->AddComponent<EndgameCoinManager>();
    manager->spawnMarker = &marker->transform();
    manager->gatheringTarget = &target->transform();
    manager->spawnCount = burst.spawnCount;
    manager->spawnRadius = burst.spawnRadius;
    manager->camera = &mainCamera;
    manager->counterIcon = counterIcon;
    manager->gatheringDepth = burst.gatheringDepth;
    return manager;
}
