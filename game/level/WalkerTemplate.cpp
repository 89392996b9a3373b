/*
 * Turns loaded walker content into templates, each a name plus a function that fills an empty root
 * object. A template is prepared once: the content is copied and the meshes and effects are made
 * into one shared block, which the function keeps alive and reads for each walker it builds.
 * Player and bot go through the same build and differ only in a few values of that block. Within
 * the build the order matters, since each joint needs the rigidbody it connects to, and the
 * walker's components are linked once the parts exist.
 */
#include "game/level/WalkerTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/ContentLoader.h"
#include "game/walker/BotOperator.h"
#include "game/walker/DWalker.h"
#include "game/walker/DWalkerItemLoadout.h"
#include "game/walker/DWalkerMods.h"
#include "game/walker/TouchCounter.h"
#include "game/walker/WalkerFace.h"

namespace {

// The recovery puts the mounts back at these depths beside the body, so the
// template places them there too.
constexpr float kMountOffsetZ = 0.6f;
// How round the drawn body is (its collider stays the box) and the ink line around the
// character's shapes.
constexpr float kBodyRounding = 0.24f;
constexpr float kOutline = 0.035f;

// What one template's build function reads. It holds copies of the content structs, so the
// caller's may go away after the template is made, while meshes, materials and the upgrade config
// stay shared through their pointers.
struct Shared {
    WalkerContent walker;
    ItemsContent items;
    std::shared_ptr<const UpgradeConfig> upgrade;
    std::shared_ptr<engine::Mesh> bodyMesh;
    std::shared_ptr<engine::Mesh> mountMesh;
    engine::Template respawnAppearEffect;
    engine::Template shockwave;
    bool faces = true;
    // Bots only.
    bool bot = false;
    // Starts as the player's tag from the walker content; the bot template overwrites it.
    std::string bodyTag;
    // Null for the player, in which case the body takes the main body's own material.
    std::shared_ptr<engine::Material> bodyMaterial;
};

// Sets only mesh, material and shadows. Position and rotation are left to the caller, because the
// crown needs an offset as well and the effects only a rotation.
void AddVisual(engine::GameObject& o, const VisualContent& v) {
    o.AddComponent<engine::MeshFilter>()->mesh = v.shape.mesh;
    auto* renderer = o.AddComponent<engine::MeshRenderer>();
    renderer->material = v.material;
    renderer->castShadows = true;
}

}  // namespace

// Sets the scene fields of the walker's components, private ones included.
struct WalkerBuilder {
    // Builds body, right mount and left mount in that order: the hinge on the right mount connects
    // to the body's rigidbody, and the left mount's fixed joint to the right one's. The last part
    // hands the finished pieces to the walker, its mods and its loadout.
    static void Build(engine::GameObject& root, const Shared& s) {
        engine::World& world = root.world();
        const WalkerContent& w = s.walker;

        auto* walker = root.AddComponent<DWalker>();
        auto* mods = root.AddComponent<DWalkerMods>();
        auto* loadout = root.AddComponent<DWalkerItemLoadout>();

        // Main body.
        root.SetLayer(w.layer);
        engine::GameObject* body = world.CreateObject("MainBody", &root.transform());
        body->SetLayer(w.layer);
        body->SetTag(s.bodyTag);
        auto* bodyRb = body->AddComponent<engine::Rigidbody>();
        bodyRb->SetMass(w.mainBody.mass);
        bodyRb->SetDrag(w.mainBody.drag);
        bodyRb->SetAngularDrag(w.mainBody.angularDrag);
        bodyRb->SetMaxAngularVelocity(w.mainBody.maxAngularVelocity);
        bodyRb->SetConstraints(w.mainBody.constraints);
        bodyRb->SetKinematic(true);
        auto* box = body->AddComponent<engine::BoxCollider>();
        box->SetSize(w.mainBody.size);
        box->SetSharedMaterial(w.mainBody.physicsMaterial);
        body->AddComponent<engine::MeshFilter>()->mesh = s.bodyMesh;
        auto* bodyLook = body->AddComponent<engine::MeshRenderer>();
        bodyLook->material = s.bodyMaterial ? s.bodyMaterial : w.mainBody.material;
        bodyLook->castShadows = true;
        bodyLook->outlineWidth = kOutline;
        // Added without a force of its own; the mods component receives it below as
        // weightConstantForce.
        auto* weight = body->AddComponent<engine::ConstantForce>();
        body->AddComponent<TouchCounter>();

        engine::GameObject* crown = world.CreateObject("Crown", &body->transform());
        crown->transform().SetLocalPosition(w.crown.offset);
        crown->transform().SetLocalEulerAngles(w.crown.rotation);
        AddVisual(*crown, w.crown);
        // Hidden from the start, but still handed to the walker below, which can show it through
        // that pointer.
        crown->SetActive(false);
        // Counts the faces built by all templates together, not per template. It goes up before
        // use, so the first face gets 1, the next 2, and walkers without a face take no number.
        static std::uint32_t faces = 0;
        if (s.faces) WalkerFace::Build(*body, crown, ++faces);

        // The right mount carries the motor hinge; the left one is welded to it.
        engine::GameObject* right = world.CreateObject("LegMountRight", &root.transform());
        right->SetLayer(w.layer);
        // The mounts are children of the root, not of the body, so the joints tie them to it
        // rather than the transform hierarchy. At -0.6 and 0.6 they stand 1.2 apart along z, the
        // same direction as the hinge axis.
        right->transform().SetLocalPosition({0.0f, 0.0f, -kMountOffsetZ});
        auto* rightRb = right->AddComponent<engine::Rigidbody>();
        rightRb->SetMass(w.mounts.mass);
        rightRb->SetMaxAngularVelocity(w.mounts.maxAngularVelocity);
        rightRb->SetKinematic(true);
        right->AddComponent<engine::MeshFilter>()->mesh = s.mountMesh;
        auto* rightLook = right->AddComponent<engine::MeshRenderer>();
        rightLook->material = w.mounts.material;
        rightLook->castShadows = true;
        auto* hinge = right->AddComponent<engine::HingeJoint>();
        hinge->SetConnectedBody(bodyRb);
        hinge->SetAxis({0.0f, 0.0f, 1.0f});
        hinge->SetUseMotor(true);
        // The motor is read, changed and written back, so that only freeSpin differs and its other
        // settings keep the values the hinge came with.
        engine::JointMotor motor = hinge->motor();
        motor.freeSpin = w.motor.freeSpin;
        hinge->SetMotor(motor);

        engine::GameObject* left = world.CreateObject("LegMountLeft", &root.transform());
        left->SetLayer(w.layer);
        left->transform().SetLocalPosition({0.0f, 0.0f, kMountOffsetZ});
        auto* leftRb = left->AddComponent<engine::Rigidbody>();
        leftRb->SetMass(w.mounts.mass);
        leftRb->SetMaxAngularVelocity(w.mounts.maxAngularVelocity);
        leftRb->SetKinematic(true);
        left->AddComponent<engine::MeshFilter>()->mesh = s.mountMesh;
        auto* leftLook = left->AddComponent<engine::MeshRenderer>();
        leftLook->material = w.mounts.material;
        leftLook->castShadows = true;
        // Joined to the right mount instead of the body: a second joint to the body would hold
        // this side against the turn of the motor.
        left->AddComponent<engine::FixedJoint>()->SetConnectedBody(rightRb);

        walker->operatorType = s.bot ? OperatorType::Bot : OperatorType::Human;
        walker->crown = crown;
        walker->mainBody = &body->transform();
        walker->legMountRight = &right->transform();
        walker->legMountLeft = &left->transform();
        walker->respawnAppearEffect = s.respawnAppearEffect;
        walker->shockwave = s.shockwave;
        walker->objectCreatorSettings = w.objectCreatorSettings;
        walker->stuckKickClearance = w.motor.stuckKickClearance;
        walker->itemLoadout = loadout;
        walker->dWalkerMods = mods;

        mods->motorJointRight = hinge;
        mods->weightConstantForce = weight;
        mods->upgradeConfig = s.upgrade;

        loadout->itemTable = s.items.itemTable;
        loadout->defaultLeg = s.items.defaultLeg;
        loadout->defaultBody = s.items.defaultBody;

        // The operator is added only here, after the walker's fields are filled in, and it drives
        // the walker through its machine pointer.
        if (s.bot) {
            loadout->SetEnabled(false);
            root.AddComponent<BotOperator>()->machine = walker;
        }
    }
};

// The function captures its own copy of the visual, so the reference passed in need not outlive
// this call. Only the rotation is applied to the root; where the effect appears is up to whoever
// creates it.
engine::Template MakeVisualTemplate(const std::string& name, const VisualContent& visual) {
    return {name, [visual](engine::GameObject& root) {
                root.transform().SetLocalEulerAngles(visual.rotation);
                AddVisual(root, visual);
            }};
}

namespace {

// Does the work common to both templates. The bot flag and body material keep their defaults,
// which describe a player, so the bot template has to set them afterwards.
std::shared_ptr<Shared> MakeShared(const WalkerContent& walker, const ItemsContent& items,
                                   std::shared_ptr<const UpgradeConfig> upgrade) {
    auto s = std::make_shared<Shared>();
    s->walker = walker;
    s->items = items;
    s->upgrade = std::move(upgrade);
    // Built from the same size as the box collider, so the drawn body and the physical one match
    // except at the rounded edges.
    s->bodyMesh = engine::Mesh::RoundedBox(walker.mainBody.size, kBodyRounding, 6);
    s->mountMesh = engine::Mesh::Cylinder(walker.mounts.radius, walker.mounts.depth, 16, 2);
    s->respawnAppearEffect = MakeVisualTemplate("RespawnAppearEffect", walker.respawnAppearEffect);
    s->shockwave = MakeVisualTemplate("Shockwave", walker.shockwave);
    s->bodyTag = walker.bodyTag;
    return s;
}

}  // namespace

// The block is filled in through a mutable pointer first, then captured as const, so that building
// one walker cannot alter what the next one is built from.
engine::Template MakeWalkerTemplate(const WalkerContent& walker, const ItemsContent& items,
                                    std::shared_ptr<const UpgradeConfig> upgrade, bool faces) {
    std::shared_ptr<Shared> made = MakeShared(walker, items, std::move(upgrade));
    made->faces = faces;
    std::shared_ptr<const Shared> s = made;
    return {"DWalker", [s](engine::GameObject& root) { WalkerBuilder::Build(root, *s); }};
}

// Overrides the player's values after MakeShared has set them. If the bot content has no body
// material, the build falls back to the walker's.
engine::Template MakeBotTemplate(const WalkerContent& walker, const BotContent& bot,
                                 const ItemsContent& items,
                                 std::shared_ptr<const UpgradeConfig> upgrade, bool faces) {
    std::shared_ptr<Shared> s = MakeShared(walker, items, std::move(upgrade));
    s->faces = faces;
    s->bot = true;
    s->bodyTag = bot.bodyTag;
    s->bodyMaterial = bot.bodyMaterial;
    std::shared_ptr<const Shared> shared = s;
    return {"Bot DWalker",
            [shared](engine::GameObject& root) { WalkerBuilder::Build(root, *shared); }};
}
