/*
 * Reads the game's JSON content, checks it field by field and fills the structs the game runs on.
 * Small readers for materials, shapes, skins and course pieces are shared by the Parse functions,
 * which each take one file's text. LoadGameContent reads the files and calls them in an order that
 * matters: physics before the walker's layer, items before cases, the leg library before the
 * levels. Levels are parsed there or left to LoadLevel. The first bad field ends the load with a
 * ContentError.
 */
#include "game/content/ContentLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/geometry/Mesh.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "game/content/BotLegs.h"
#include "game/content/CaseContent.h"
#include "game/content/ContentField.h"
#include "game/content/EffectsContent.h"
#include "game/content/MenusContent.h"
#include "game/content/SoundContent.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"
#include "game/data/UpgradeConfig.h"
#include "game/shop/SkinPattern.h"

using nlohmann::json;
using namespace contentfield;

// The base class is initialised first, so the message is built before file and field are moved
// from. An empty field marks a problem of the whole file: "content/bot.json: the file is missing"
// against "content/bot.json: bodyTag: is missing".
ContentError::ContentError(std::string file, std::string field, const std::string& problem)
    : std::runtime_error(field.empty() ? file + ": " + problem
                                       : file + ": " + field + ": " + problem),
      file_(std::move(file)),
      field_(std::move(field)) {}

namespace {

// 64 MiB; ReadContentFile refuses a larger file.
constexpr std::size_t kMaxContentBytes = 64 * 1024 * 1024;
// Declared ahead because ReadMaterial calls it before its definition.
std::shared_ptr<engine::Material> ReadSkinMaterial(const Field& f);
// Any material of the content: a colour, or a pattern the colour tints (course pieces and grounds
// wear stripes the way skins do), and its gloss.
std::shared_ptr<engine::Material> ReadMaterial(const Field& f) {
    return ReadSkinMaterial(f);
}

// Both fields are required, and each call makes a new object, so two pieces with equal values
// still do not share one.
std::shared_ptr<engine::PhysicsMaterial> ReadPhysicsMaterial(const Field& f) {
    f.OnlyKeys({"friction", "bounciness"});
    auto m = std::make_shared<engine::PhysicsMaterial>();
    m->friction = f["friction"].Float(0.0f, 10.0f);
    m->bounciness = f["bounciness"].Float(0.0f, 1.0f);
    return m;
}

// Builds the mesh at once and sets size for every kind to the box around the shape, so users of
// size need not know the kind. The allowed keys depend on the kind, which is therefore read first:
// a box with a radius is refused.
ShapeContent ReadShape(const Field& f) {
    ShapeContent s;
    s.kind = f["shape"].String();
    if (s.kind == "box") {
        f.OnlyKeys({"shape", "size"});
        s.size = f["size"].Size3();
        s.mesh = engine::Mesh::Box(s.size);
    } else if (s.kind == "cylinder") {
        f.OnlyKeys({"shape", "radius", "height", "sides", "axis"});
        s.radius = f["radius"].Positive();
        s.height = f["height"].Positive();
        s.sides = static_cast<int>(f["sides"].Int(3, 256));
        s.axis = static_cast<int>(f["axis"].Int(0, 2));
        s.mesh = engine::Mesh::Cylinder(s.radius, s.height, s.sides, s.axis);
        // Starts with the diameter on all three axes, then puts the height on the cylinder's own
        // axis: radius 0.5, height 3 and axis 1 give (1, 3, 1). The 0 to 2 range of axis keeps
        // this index valid.
        s.size = glm::vec3(2.0f * s.radius);
        s.size[s.axis] = s.height;
    } else if (s.kind == "sphere") {
        f.OnlyKeys({"shape", "radius", "rings", "segments"});
        s.radius = f["radius"].Positive();
        s.rings = static_cast<int>(f["rings"].Int(2, 128));
        s.segments = static_cast<int>(f["segments"].Int(3, 256));
        s.mesh = engine::Mesh::Sphere(s.radius, s.rings, s.segments);
        s.size = glm::vec3(2.0f * s.radius);
    } else if (s.kind == "crown") {
        f.OnlyKeys({"shape", "radius", "height", "points"});
        s.radius = f["radius"].Positive();
        s.height = f["height"].Positive();
        // A crown keeps its number of points in sides.
        s.sides = static_cast<int>(f["points"].Int(3, 32));
        s.mesh = engine::Mesh::Crown(s.radius, s.height, s.sides);
        s.size = glm::vec3(2.0f * s.radius, s.height, 2.0f * s.radius);
    } else {
        f["shape"].Fail("must be \"box\", \"cylinder\", \"sphere\" or \"crown\" (is \"" + s.kind +
                        "\")");
    }
    return s;
}

VisualContent ReadVisual(const Field& f) {
    f.OnlyKeys({"shape", "material", "offset", "rotation"});
    VisualContent v;
    v.shape = ReadShape(f["shape"]);
    v.material = ReadMaterial(f["material"]);
    // Offset and rotation may be left out and then keep the defaults of VisualContent.
    if (auto o = f.Optional("offset")) v.offset = o->Vec3();
    if (auto r = f.Optional("rotation")) v.rotation = r->Vec3(-360.0f, 360.0f);
    return v;
}

// A skin's pattern, painted into the material's texture now.
SkinPattern ReadPattern(const Field& f) {
    f.OnlyKeys({"kind", "colors", "count", "direction", "size"});
    SkinPattern p;
    p.kind = f["kind"].String();
    const auto& kinds = PatternKinds();
    // Checks the kind against PatternKinds and builds the message from the same list, so a kind
    // added there is accepted and named here without a change.
    if (std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end()) {
        std::string list;
        for (const std::string& k : kinds)
            list += (list.empty() ? "\"" : ", \"") + k + "\"";
        f["kind"].Fail("must be one of " + list + " (is \"" + p.kind + "\")");
    }
    const Field colors = f["colors"];
    if (colors.Size() < 2 || colors.Size() > 8)
        colors.Fail(fmt::format("must hold 2 to 8 colours (has {})", colors.Size()));
    for (std::size_t i = 0; i < colors.Size(); ++i)
        p.colors.push_back(colors.At(i).Vec<4>(0.0f, 1.0f));
    if (auto count = f.Optional("count")) p.count = static_cast<int>(count->Int(1, 32));
    // An unknown direction is refused here rather than passed on to the painter; leaving it out
    // keeps the default.
    if (auto direction = f.Optional("direction")) {
        p.direction = direction->String();
        if (p.direction != "horizontal" && p.direction != "vertical" && p.direction != "diagonal")
            direction->Fail("must be \"horizontal\", \"vertical\" or \"diagonal\" (is \"" +
                            p.direction + "\")");
    }
    if (auto size = f.Optional("size")) p.size = size->Float(0.05f, 0.5f);
    return p;
}

// A skin's material: a colour or a pattern (the colour then tints it), and its gloss.
std::shared_ptr<engine::Material> ReadSkinMaterial(const Field& f) {
    f.OnlyKeys({"name", "color", "unlit", "pattern", "textureScale", "specular", "shininess"});
    auto m = std::make_shared<engine::Material>();
    m->name = f["name"].String();
    m->color = glm::vec4(f["color"].Vec<4>(0.0f, 1.0f));
    if (auto unlit = f.Optional("unlit")) m->unlit = unlit->Bool();
    // Painted while loading. ReadSkin relies on the texture being there when it looks for a
    // substitute icon.
    if (auto pattern = f.Optional("pattern"))
        m->texture = MakePatternTexture(ReadPattern(*pattern));
    if (auto scale = f.Optional("textureScale")) m->textureScale = scale->Positive(100.0f);
    if (auto specular = f.Optional("specular")) m->specular = specular->Float(0.0f, 1.0f);
    if (auto shininess = f.Optional("shininess")) m->shininess = shininess->Float(1.0f, 512.0f);
    return m;
}

// Serves leg and body skins alike, since both have the same fields. With needsId false the id may
// be missing, as for the default skins, but one that is written is still checked. The key "kind"
// is allowed though not read here, because ParseItems has already used it to choose the type.
template <typename Skin>
std::shared_ptr<Skin> ReadSkin(const Field& f, bool needsId) {
    f.OnlyKeys({"kind", "itemId", "itemName", "itemIcon", "itemPrice", "isPurchasableByVideo",
                "material"});
    auto skin = std::make_shared<Skin>();
    if (needsId || f.Has("itemId")) {
        skin->itemId =
            static_cast<std::int64_t>(f["itemId"].Int(1, std::numeric_limits<std::int64_t>::max()));
    }
    skin->itemName = f["itemName"].String();
    if (auto price = f.Optional("itemPrice"))
        skin->itemPrice = static_cast<std::int32_t>(price->Int(0, 1'000'000'000));
    if (auto video = f.Optional("isPurchasableByVideo")) skin->isPurchasableByVideo = video->Bool();
    if (auto icon = f.Optional("itemIcon")) {
        // Icons are only drawn by the loadout screen; a named one must exist.
        const std::string path = icon->ContentPath();
        std::string error;
        skin->itemIcon = engine::Texture2D::Load((ContentFolder() / path).string(), &error);
        if (!skin->itemIcon) icon->Fail("cannot be read (" + error + ")");
    }
    // Must come before the fallback below, which takes the icon from this material.
    skin->material = ReadSkinMaterial(f["material"]);
    // Without a picture of its own, a skin's card shows its pattern or colour (the window
    // replaces it with a picture of the skin at start).
    if (!skin->itemIcon)
        skin->itemIcon = skin->material->texture ? skin->material->texture
                                                 : MakeSwatchTexture(skin->material->color);
    return skin;
}

// The text in what only words the error, as in "a recording has 1".
std::vector<glm::vec3> ReadPoints(const Field& f, const char* what) {
    const std::size_t n = f.Size();
    if (n < 2) f.Fail(fmt::format("must hold at least two points ({} has {})", what, n));
    std::vector<glm::vec3> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back(f.At(i).Vec3());
    return points;
}

// The solid parts of a platform or a mill, in the piece's frame.
std::vector<CoursePartContent> ReadParts(const Field& f) {
    // A platform or mill without parts would have no shape, so an empty list is refused.
    if (f.Size() < 1) f.Fail("must hold at least one part");
    std::vector<CoursePartContent> parts;
    for (std::size_t i = 0; i < f.Size(); ++i) {
        const Field part = f.At(i);
        part.OnlyKeys({"shape", "position", "rotation"});
        CoursePartContent c;
        c.shape = ReadShape(part["shape"]);
        if (auto pos = part.Optional("position")) c.position = pos->Vec3();
        if (auto rot = part.Optional("rotation")) c.rotation = rot->Vec3(-360.0f, 360.0f);
        parts.push_back(std::move(c));
    }
    return parts;
}

// One entry of a level's "coursePieces"; a row of coins adds one piece per coin.
void ReadCoursePiece(const Field& p, std::size_t index, std::vector<CoursePieceContent>& out) {
    // The kind decides which keys are legal, so it is read first and each branch then runs its own
    // OnlyKeys before its fields. The lambdas below write into c and hold the steps that several
    // kinds share.
    CoursePieceContent c;
    c.kind = p["kind"].String();
    // A piece without a name gets its kind and its place in the list, such as "mill 4", so it can
    // still be told apart.
    c.name = c.kind + " " + std::to_string(index);
    if (auto name = p.Optional("name")) c.name = name->String();
    auto placement = [&] {
        c.position = p["position"].Vec3();
        if (auto rot = p.Optional("rotation")) c.rotation = rot->Vec3(-360.0f, 360.0f);
    };
    // Includes the placement, so a kind that calls solid must not need placement as well.
    auto solid = [&] {
        placement();
        c.parts = ReadParts(p["parts"]);
        c.material = ReadMaterial(p["material"]);
        c.physicsMaterial = ReadPhysicsMaterial(p["physicsMaterial"]);
    };
    auto bobbing = [&] {
        // Both limits are offsets from where each half of the cycle starts.
        c.upperLimit = p["upperLimit"].Float(0.0f, 100.0f);
        c.lowerLimit = p["lowerLimit"].Float(0.0f, 100.0f);
        c.delay = p["delay"].Float(0.0f, 3600.0f);
    };
    if (c.kind == "coin") {
        p.OnlyKeys({"kind", "name", "position", "speed", "count", "step"});
        c.position = p["position"].Vec3();
        c.speed = p["speed"].Float(-3600.0f, 3600.0f);
        int count = 1;
        glm::vec3 step(0.0f);
        // A count makes step required, even for a count of 1.
        if (auto n = p.Optional("count")) {
            count = static_cast<int>(n->Int(1, 1000));
            step = p["step"].Vec3(-1000.0f, 1000.0f);
        } else if (p.Has("step")) {
            // A step alone would have no effect, so it is refused instead of being passed over.
            p["step"].Fail("needs a count beside it");
        }
        // With position (10, 2, 0), count 3 and step (2, 0, 0), entry 4 gives coins at x 10, 12
        // and 14, named "coin 4.0", "coin 4.1" and "coin 4.2". A single coin keeps the plain name.
        for (int i = 0; i < count; ++i) {
            CoursePieceContent coin = c;
            coin.position = c.position + static_cast<float>(i) * step;
            if (count > 1) coin.name = c.name + "." + std::to_string(i);
            out.push_back(std::move(coin));
        }
        // The coins are already in out; going on would add c once more.
        return;
    }
    if (c.kind == "finishLine") {
        p.OnlyKeys({"kind", "name", "start", "end", "time", "width", "color"});
        c.start = p["start"].Vec3();
        c.end = p["end"].Vec3();
        if (c.start == c.end)
            p["end"].Fail("must differ from start (the streak runs between them)");
        c.time = p["time"].Positive(600.0f);
        c.width = p["width"].Positive(100.0f);
        c.color = glm::vec4(p["color"].Vec<4>(0.0f, 1.0f));
        // A finish line has no position key, so its start serves as the position.
        c.position = c.start;
    } else if (c.kind == "hoveringPlatform") {
        p.OnlyKeys({"kind", "name", "position", "rotation", "parts", "material", "physicsMaterial",
                    "upperLimit", "lowerLimit", "delay"});
        solid();
        bobbing();
    } else if (c.kind == "rotatingPlatform") {
        p.OnlyKeys({"kind", "name", "position", "rotation", "parts", "material", "physicsMaterial",
                    "upperLimit", "lowerLimit", "delay", "rotateSpeed", "direction", "yoyo",
                    "rotateHorizontal"});
        solid();
        bobbing();
        c.rotateSpeed = p["rotateSpeed"].Float(-3600.0f, 3600.0f);
        c.direction = p["direction"].Float(-10.0f, 10.0f);
        c.yoyo = p["yoyo"].Bool();
        c.rotateHorizontal = p["rotateHorizontal"].Bool();
    } else if (c.kind == "mill") {
        p.OnlyKeys({"kind", "name", "position", "rotation", "parts", "material", "physicsMaterial",
                    "EulerAngleVelocity"});
        solid();
        c.EulerAngleVelocity = p["EulerAngleVelocity"].Vec3(-3600.0f, 3600.0f);
    } else if (c.kind == "launchPad") {
        p.OnlyKeys({"kind", "name", "position", "rotation", "size", "material", "impulse"});
        // A pad is described by one size instead of parts and has no physics material, so it uses
        // placement rather than solid.
        placement();
        c.size = p["size"].Size3();
        c.material = ReadMaterial(p["material"]);
        if (auto impulse = p.Optional("impulse")) c.impulse = impulse->Vec3(-100000.0f, 100000.0f);
    } else {
        p["kind"].Fail("names no known course piece (is \"" + c.kind +
                       "\"; known: coin, finishLine, hoveringPlatform, rotatingPlatform, mill, "
                       "launchPad)");
    }
    out.push_back(std::move(c));
}

}  // namespace

// Opens path, while name is used in messages only, so errors can show a short content name instead
// of the real location.
std::string ReadContentFile(const std::filesystem::path& path, const std::string& name) {
    // Never blocks on a FIFO, never reads a device without end.
    engine::FileReadResult read = engine::ReadWholeFile(path, kMaxContentBytes);
    // Each outcome gets its own wording. Failed leaves the switch for the throw below, which adds
    // the reader's reason.
    switch (read.status) {
        case engine::FileReadStatus::Ok:
            return std::string(read.bytes.begin(), read.bytes.end());
        case engine::FileReadStatus::Missing:
            throw ContentError(name, "", "the file is missing");
        case engine::FileReadStatus::TooLarge:
            throw ContentError(name, "", "is too large to be a content file");
        case engine::FileReadStatus::NotRegular:
            throw ContentError(name, "", "is not a regular file");
        case engine::FileReadStatus::Failed:
            break;
    }
    throw ContentError(name, "", "cannot be read (" + read.error + ")");
}

json ParseContentJson(const std::string& text, const std::string& name) {
    // Thrown out of the callback to end the parse at once; returning false there would only
    // discard the value and read on. It is no json::exception, so it needs the handler of its own
    // below.
    struct TooDeep {};
    try {
        // The callback sees the depth of every value as it is read, before anything recurses.
        return json::parse(text, [](int depth, json::parse_event_t, json&) {
            // Nesting of exactly the limit is still accepted.
            if (depth > kMaxContentNesting) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw ContentError(
            name, "",
            fmt::format("nests lists and objects deeper than {} levels", kMaxContentNesting));
    } catch (const json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string why = e.what();
        // Drops the library's id prefix so the message starts at "parse error" with its line and
        // column. If that text is not found, the message is kept whole.
        if (auto at = why.find("parse error"); at != std::string::npos) why = why.substr(at);
        throw ContentError(name, "", "is not valid JSON (" + why + ")");
    } catch (const json::exception& e) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'"
        std::string why = e.what();
        // The 2 skips the bracket and the blank that end the library's prefix.
        if (auto at = why.find("] "); at != std::string::npos) why = why.substr(at + 2);
        throw ContentError(name, "", "is not valid JSON (" + why + ")");
    }
}

// Judges the text of the path alone and does not touch the disk. An empty path is refused too.
bool IsInsideContentFolder(const std::string& path) {
    const std::filesystem::path p(path);
    // The root checks catch forms that is_absolute lets pass on Windows, such as "C:file" or
    // "\file".
    if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole path parts, so "a..b" is fine, while "a/../b" is refused even though it would
    // lead back inside.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

BoardContent ParseBoard(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "referenceScreen", "rect", "scale", "worldZ",
                   "minDistanceBetweenPoints", "hint", "drawCamera", "recording"});
    BoardContent b;
    const glm::vec2 screen = root["referenceScreen"].Vec2(16.0f, 16384.0f);
    b.referenceScreen = glm::ivec2(screen);
    const Field rect = root["rect"];
    rect.OnlyKeys({"x", "y", "width", "height"});
    b.rectMin = {rect["x"].Float(0.0f, screen.x), rect["y"].Float(0.0f, screen.y)};
    b.rectSize = {rect["width"].Positive(screen.x), rect["height"].Positive(screen.y)};
    // Position and width each fit the screen by their own ranges, but their sum may not: x 1500
    // and width 600 end at 2100 on a screen 1920 wide.
    if (b.rectMin.x + b.rectSize.x > screen.x)
        rect["width"].Fail("runs past the screen's right edge");
    if (b.rectMin.y + b.rectSize.y > screen.y)
        rect["height"].Fail("runs past the screen's top edge");
    const Field scale = root["scale"];
    b.scale = scale.Vec2();
    // Both factors are checked together, after the read, so the error names scale as a whole.
    if (!(b.scale.x > 0.0f) || !(b.scale.y > 0.0f)) scale.Fail("must be greater than 0");
    b.worldZ = root["worldZ"].Float();
    b.minDistanceBetweenPoints = root["minDistanceBetweenPoints"].Float(0.0f, 1000.0f);
    if (auto hint = root.Optional("hint")) {
        for (std::size_t i = 0; i < hint->Size(); ++i)
            b.hint.push_back(hint->At(i).Vec2(0.0f, 1.0f));
    }

    const Field cam = root["drawCamera"];
    cam.OnlyKeys({"position", "rotation", "orthographic", "orthographicSize", "fieldOfView",
                  "nearClipPlane", "farClipPlane"});
    b.drawCamera.position = cam["position"].Vec3();
    b.drawCamera.rotation = cam["rotation"].Vec3(-360.0f, 360.0f);
    b.drawCamera.orthographic = cam["orthographic"].Bool();
    // Only the field of the chosen projection is required. The other one is still a known key, so
    // a file may hold both, but it is not read.
    if (b.drawCamera.orthographic) {
        b.drawCamera.orthographicSize = cam["orthographicSize"].Positive(10000.0f);
    } else {
        b.drawCamera.fieldOfView = cam["fieldOfView"].Positive(179.0f);
    }
    b.drawCamera.nearClipPlane = cam["nearClipPlane"].Positive();
    b.drawCamera.farClipPlane = cam["farClipPlane"].Positive();
    // Equal planes are refused as well, since a projection divides by their distance.
    if (b.drawCamera.farClipPlane <= b.drawCamera.nearClipPlane)
        cam["farClipPlane"].Fail("must be greater than nearClipPlane");

    const Field rec = root["recording"];
    rec.OnlyKeys({"mainCameraZ", "scale", "frameRate"});
    b.recording.mainCameraZ = rec["mainCameraZ"].Float();
    b.recording.scale = rec["scale"].Positive(100.0f);
    // The second argument is a lower bound that is itself excluded: 1 is refused and 1.5 passes.
    b.recording.frameRate = rec["frameRate"].Positive(1000.0f, 1.0f);
    return b;
}

// Reads the walker's body, mounts, motor, legs, leg-building settings and three visuals. The layer
// is not part of this text; LoadGameContent sets it from the physics content afterwards.
WalkerContent ParseWalker(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "bodyTag", "mainBody", "mounts", "motor", "legs",
                   "objectCreatorSettings", "crown", "respawnAppearEffect", "shockwave"});
    WalkerContent w;
    w.bodyTag = root["bodyTag"].String();

    const Field body = root["mainBody"];
    body.OnlyKeys({"size", "mass", "drag", "angularDrag", "maxAngularVelocity", "constraints",
                   "material", "physicsMaterial"});
    w.mainBody.size = body["size"].Size3();
    w.mainBody.mass = body["mass"].Positive(10000.0f);
    w.mainBody.drag = body["drag"].Float(0.0f, 100.0f);
    w.mainBody.angularDrag = body["angularDrag"].Float(0.0f, 100.0f);
    w.mainBody.maxAngularVelocity = body["maxAngularVelocity"].Positive(1000.0f);
    const Field constraints = body["constraints"];
    for (std::size_t i = 0; i < constraints.Size(); ++i) {
        // Maps the names used in the file to the engine's flag bits; the names must match exactly,
        // upper and lower case included.
        static const std::pair<const char*, unsigned> kNames[] = {
            {"FreezePositionX", engine::FreezePositionX},
            {"FreezePositionY", engine::FreezePositionY},
            {"FreezePositionZ", engine::FreezePositionZ},
            {"FreezeRotationX", engine::FreezeRotationX},
            {"FreezeRotationY", engine::FreezeRotationY},
            {"FreezeRotationZ", engine::FreezeRotationZ}};
        const std::string flag = constraints.At(i).String();
        // Zero stands for "no match", which works because each flag is a bit of its own.
        unsigned bit = 0;
        for (const auto& [n, b] : kNames)
            if (flag == n) bit = b;
        if (!bit) constraints.At(i).Fail("names no body constraint (is \"" + flag + "\")");
        // Flags add up, so a name listed twice changes nothing, and an empty list leaves the
        // default.
        w.mainBody.constraints |= bit;
    }
    w.mainBody.material = ReadMaterial(body["material"]);
    w.mainBody.physicsMaterial = ReadPhysicsMaterial(body["physicsMaterial"]);
    // The legs sit 0.2 outside the mounts at z -0.6 and +0.6; a body as deep as that would
    // rub against them.
    if (w.mainBody.size.z > 1.0f)
        body["size"].At(2).Fail("must be at most 1.0 (the mounts sit at z -0.6 and +0.6)");

    const Field mounts = root["mounts"];
    mounts.OnlyKeys({"radius", "depth", "mass", "maxAngularVelocity", "material"});
    w.mounts.radius = mounts["radius"].Positive(10.0f);
    w.mounts.depth = mounts["depth"].Positive(0.4f);
    w.mounts.mass = mounts["mass"].Positive(10000.0f);
    w.mounts.maxAngularVelocity = mounts["maxAngularVelocity"].Positive(1000.0f);
    w.mounts.material = ReadMaterial(mounts["material"]);

    const Field motor = root["motor"];
    motor.OnlyKeys({"freeSpin", "stuckKickClearance"});
    w.motor.freeSpin = motor["freeSpin"].Bool();
    // Without this key the default of the motor settings stays.
    if (auto kick = motor.Optional("stuckKickClearance"))
        w.motor.stuckKickClearance = kick->Float(0.0f, 100.0f);

    const Field legs = root["legs"];
    legs.OnlyKeys({"mass", "material", "physicsMaterial"});
    w.legs.mass = legs["mass"].Positive(10000.0f);
    w.legs.material = ReadMaterial(legs["material"]);
    w.legs.physicsMaterial = ReadPhysicsMaterial(legs["physicsMaterial"]);

    const Field oc = root["objectCreatorSettings"];
    // The key "lenghtFactor" is part of the format in this spelling; content files have to write
    // it the same way.
    oc.OnlyKeys({"width", "lenghtFactor", "origin", "retrieveDisabled", "meshPivot"});
    w.objectCreatorSettings.width = oc["width"].Positive(10.0f);
    w.objectCreatorSettings.lenghtFactor = oc["lenghtFactor"].Positive(100.0f);
    w.objectCreatorSettings.origin = oc["origin"].Vec2();
    w.objectCreatorSettings.retrieveDisabled = oc["retrieveDisabled"].Bool();
    const std::string pivot = oc["meshPivot"].String();
    if (pivot == "Start") {
        w.objectCreatorSettings.meshPivot = MeshPivotPoint::Start;
    } else if (pivot == "Center") {
        w.objectCreatorSettings.meshPivot = MeshPivotPoint::Center;
    } else if (pivot == "End") {
        w.objectCreatorSettings.meshPivot = MeshPivotPoint::End;
    } else {
        oc["meshPivot"].Fail("must be \"Start\", \"Center\" or \"End\" (is \"" + pivot + "\")");
    }
    // The field must be present, yet false is its only accepted value, so a file that sets it to
    // true is told why instead of being overruled.
    if (w.objectCreatorSettings.retrieveDisabled)
        oc["retrieveDisabled"].Fail("must be false: a walker's legs are mounted as they come");

    w.crown = ReadVisual(root["crown"]);
    w.respawnAppearEffect = ReadVisual(root["respawnAppearEffect"]);
    w.shockwave = ReadVisual(root["shockwave"]);
    return w;
}

BotContent ParseBot(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "bodyTag", "bodyMaterial"});
    BotContent b;
    b.bodyTag = root["bodyTag"].String();
    // These three tags belong to the walker slots, so a bot body must carry a different one to be
    // told from them. The comparison is exact.
    if (b.bodyTag == "D-Walker" || b.bodyTag == "player2" || b.bodyTag == "player3")
        root["bodyTag"].Fail("must not be a walker slot's tag (is \"" + b.bodyTag + "\")");
    b.bodyMaterial = ReadMaterial(root["bodyMaterial"]);
    return b;
}

std::shared_ptr<UpgradeConfig> ParseUpgrade(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "baseSpeed", "speedUpgradeMultiplier", "speedUpgradeMaxLevel",
                   "speedUpgradeBaseCost", "speedUpgradePriceIncreasePerLevel", "baseStability",
                   "stabilityUpgradeMultiplier", "stabilityUpgradeMaxLevel",
                   "stabilityUpgradeBaseCost", "stabilityUpgradePriceIncreasePerLevel"});
    auto u = std::make_shared<UpgradeConfig>();
    // Reads one required field and narrows it. The bounds passed below all lie within int32, so
    // the cast cannot change the value.
    auto i32 = [&](const char* key, long long lo, long long hi) {
        return static_cast<std::int32_t>(root[key].Int(lo, hi));
    };
    // The only value here that must be at least 1; the multipliers, levels and costs may be 0.
    u->baseSpeed = i32("baseSpeed", 1, 2000);
    u->speedUpgradeMultiplier = i32("speedUpgradeMultiplier", 0, 1000);
    u->speedUpgradeMaxLevel = i32("speedUpgradeMaxLevel", 0, 1000);
    u->speedUpgradeBaseCost = i32("speedUpgradeBaseCost", 0, 1'000'000);
    u->speedUpgradePriceIncreasePerLevel = i32("speedUpgradePriceIncreasePerLevel", 0, 1'000'000);
    u->baseStability = i32("baseStability", 0, 100000);
    u->stabilityUpgradeMultiplier = i32("stabilityUpgradeMultiplier", 0, 1000);
    u->stabilityUpgradeMaxLevel = i32("stabilityUpgradeMaxLevel", 0, 1000);
    u->stabilityUpgradeBaseCost = i32("stabilityUpgradeBaseCost", 0, 1'000'000);
    u->stabilityUpgradePriceIncreasePerLevel =
        i32("stabilityUpgradePriceIncreasePerLevel", 0, 1'000'000);
    return u;
}

ItemsContent ParseItems(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "defaultLeg", "defaultBody", "items"});
    ItemsContent out;
    // The defaults are read without a required id and are kept beside the table, not in it.
    out.defaultLeg = ReadSkin<LegSkin>(root["defaultLeg"], false);
    out.defaultBody = ReadSkin<BodySkin>(root["defaultBody"], false);
    out.itemTable = std::make_shared<ItemTable>();
    const Field items = root["items"];
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < items.Size(); ++i) {
        const Field item = items.At(i);
        // Read before the skin itself, because it decides which type ReadSkin creates.
        const std::string kind = item["kind"].String();
        std::shared_ptr<ItemBase> skin;
        if (kind == "LegSkin") {
            skin = ReadSkin<LegSkin>(item, true);
        } else if (kind == "BodySkin") {
            skin = ReadSkin<BodySkin>(item, true);
        } else {
            item["kind"].Fail("must be \"LegSkin\" or \"BodySkin\" (is \"" + kind + "\")");
        }
        // Ids must be unique in the table, since a case finds its skins there by id.
        if (!seen.insert(skin->itemId).second)
            item["itemId"].Fail(fmt::format("{} is used by an earlier item", skin->itemId));
        out.itemTable->items.push_back(std::move(skin));
    }
    return out;
}

CosmeticsContent ParseCosmetics(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "bodyMaterials", "bodyShapes"});
    CosmeticsContent c;
    const Field materials = root["bodyMaterials"];
    // A bot draws among all but the last material, so the list needs one at least.
    if (materials.Size() < 1) materials.Fail("must hold at least one material");
    for (std::size_t i = 0; i < materials.Size(); ++i)
        c.bodyMaterials.push_back(ReadMaterial(materials.At(i)));
    const Field shapes = root["bodyShapes"];
    // ReadShape checks the whole shape, but only its mesh is kept.
    for (std::size_t i = 0; i < shapes.Size(); ++i)
        c.bodyShapes.push_back(ReadShape(shapes.At(i)).mesh);
    return c;
}

// names and records run in parallel: entry i of one belongs to entry i of the other.
// ResolveBotLegs depends on this when it turns a name into an index.
LegLibraryContent ParseLegLibrary(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "records"});
    LegLibraryContent lib;
    const Field records = root["records"];
    // Bots draw recordings 0 to 48.
    if (records.Size() < 49)
        records.Fail(fmt::format("must hold at least 49 recordings (holds {})", records.Size()));
    for (std::size_t i = 0; i < records.Size(); ++i) {
        const Field r = records.At(i);
        r.OnlyKeys({"name", "worldPositions"});
        // Levels name the recordings their bots take, so a name stands for one recording.
        std::string recordName = r["name"].String();
        // Compares with the names read so far, so the error falls on the second use, not on the
        // first.
        if (std::find(lib.names.begin(), lib.names.end(), recordName) != lib.names.end())
            r["name"].Fail("is used by an earlier recording");
        lib.names.push_back(std::move(recordName));
        lib.records.push_back({ReadPoints(r["worldPositions"], "a recording")});
    }
    return lib;
}

LevelContent ParseLevel(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "name", "mapSettings", "playerSpawn", "player2SpawnPos",
                   "player3SpawnPos", "camera", "ground", "coursePieces", "coinBurst", "scenery",
                   "botLegs", "mood"});
    LevelContent l;
    // Kept because ResolveBotLegs runs after parsing and still has to name the level in its
    // errors.
    l.file = name;
    l.name = root["name"].String();

    const Field map = root["mapSettings"];
    map.OnlyKeys({"mapPlayerCount", "mapStart", "mapEnd", "mapBottomOverride"});
    // The number of players is 1 to 3, but the spawn points of all three are required and checked
    // below even when fewer take part.
    l.mapSettings.mapPlayerCount = static_cast<std::int32_t>(map["mapPlayerCount"].Int(1, 3));
    l.mapSettings.mapStart = map["mapStart"].Float();
    l.mapSettings.mapEnd = map["mapEnd"].Float();
    l.mapSettings.mapBottomOverride = map["mapBottomOverride"].Float();
    // The lead check only sees walkers beyond x = 0, and the race ends at mapEnd.
    if (!(l.mapSettings.mapEnd > 0.0f)) map["mapEnd"].Fail("must be greater than 0");
    // Both tests are needed: an end of 5 with a start of 8 passes the first and fails here.
    if (!(l.mapSettings.mapEnd > l.mapSettings.mapStart))
        map["mapEnd"].Fail("must be greater than mapStart");

    l.playerSpawn = root["playerSpawn"].Vec3();
    l.player2SpawnPos = root["player2SpawnPos"].Vec3();
    l.player3SpawnPos = root["player3SpawnPos"].Vec3();
    for (const auto& [key, pos] :
         {std::pair{"playerSpawn", l.playerSpawn}, std::pair{"player2SpawnPos", l.player2SpawnPos},
          std::pair{"player3SpawnPos", l.player3SpawnPos}}) {
        // A walker placed below the bottom line would fall before it started.
        if (!(pos.y > l.mapSettings.mapBottomOverride))
            root[key].At(1).Fail("must be above mapSettings.mapBottomOverride");
        // Equality is refused in both tests. With a bottom of -10 and an end of 100, a spawn at y
        // -10 or x 100 fails, and the error names the coordinate, as in "playerSpawn[1]".
        if (!(pos.x < l.mapSettings.mapEnd))
            root[key].At(0).Fail("must be before mapSettings.mapEnd");
    }

    const Field cam = root["camera"];
    cam.OnlyKeys({"position", "rotation", "fieldOfView"});
    l.camera.position = cam["position"].Vec3();
    l.camera.rotation = cam["rotation"].Vec3(-360.0f, 360.0f);
    l.camera.fieldOfView = cam["fieldOfView"].Positive(179.0f);

    const Field ground = root["ground"];
    // A level must have ground, whereas its course pieces may be left out altogether.
    if (ground.Size() < 1) ground.Fail("must hold at least one piece");
    for (std::size_t i = 0; i < ground.Size(); ++i) {
        const Field g = ground.At(i);
        g.OnlyKeys({"name", "position", "rotation", "size", "material", "physicsMaterial"});
        GroundPieceContent piece;
        piece.name = g["name"].String();
        piece.position = g["position"].Vec3();
        piece.rotation = g["rotation"].Vec3(-360.0f, 360.0f);
        piece.size = g["size"].Size3();
        piece.material = ReadMaterial(g["material"]);
        piece.physicsMaterial = ReadPhysicsMaterial(g["physicsMaterial"]);
        l.ground.push_back(std::move(piece));
    }

    if (auto pieces = root.Optional("coursePieces")) {
        // The index goes into default names. One entry may add several pieces, so the result can
        // be longer than the list in the file.
        for (std::size_t i = 0; i < pieces->Size(); ++i)
            ReadCoursePiece(pieces->At(i), i, l.coursePieces);
    }

    const Field burst = root["coinBurst"];
    burst.OnlyKeys({"spawnCount", "spawnRadius", "spawnMarker", "gatheringDepth"});
    l.coinBurst.spawnCount = burst["spawnCount"].Float(0.0f, 1000.0f);
    // The burst's heights are the marker's height times 1 to spawnRadius.
    l.coinBurst.spawnRadius = burst["spawnRadius"].Float(1.0f, 100.0f);
    if (auto marker = burst.Optional("spawnMarker")) l.coinBurst.spawnMarker = marker->Vec3();
    if (auto depth = burst.Optional("gatheringDepth"))
        l.coinBurst.gatheringDepth = depth->Positive(1000.0f);
    if (auto scenery = root.Optional("scenery")) l.scenery = ReadScenery(*scenery);
    // Only the names are stored, since no library is at hand here; ResolveBotLegs turns them into
    // recordings later.
    if (auto botLegs = root.Optional("botLegs")) l.botLegNames = ReadBotLegNames(*botLegs);
    if (auto mood = root.Optional("mood")) {
        l.mood = mood->String();
        // Accepts what kSceneryMoods holds, but the message spells the moods out by hand, so a new
        // mood needs both changed.
        if (std::find(std::begin(kSceneryMoods), std::end(kSceneryMoods), l.mood) ==
            std::end(kSceneryMoods))
            mood->Fail("must be one of meadow, autumn, dusk, snow, desert (is \"" + l.mood + "\")");
    }
    return l;
}

std::vector<PoolContent> ParsePools(const std::string& text, const std::string& name) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "pools"});
    std::vector<PoolContent> pools;
    const Field list = root["pools"];
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const Field p = list.At(i);
        p.OnlyKeys({"name", "poolSize"});
        PoolContent pool;
        pool.name = p["name"].String();
        // The game pools one template: the end-of-race burst coin.
        if (pool.name != "coin r")
            p["name"].Fail("names no pooled template (is \"" + pool.name + "\"; known: coin r)");
        // As only one name is known and repeats are refused, the result has at most one pool; an
        // empty list is accepted.
        if (!seen.insert(pool.name).second) p["name"].Fail("names a pool set up earlier");
        pool.poolSize = static_cast<int>(p["poolSize"].Int(0, 10000));
        pools.push_back(std::move(pool));
    }
    return pools;
}

// Uses the path itself as the name in messages. Any botLegNames stay unresolved, because no
// library is passed in.
LevelContent LoadLevelFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    return ParseLevel(ReadContentFile(path, name), name);
}

// Without the library, legs stays empty and the levels' recording names are left unresolved. With
// LevelReading::WhenPlayed only the levels' file names are kept, and LoadLevel parses each when
// asked.
GameContent LoadGameContent(const std::filesystem::path& folder, bool withLegLibrary,
                            LevelReading levelReading) {
    GameContent c;
    c.folder = folder;
    // Returns the text with the name used in messages, the relative path behind "content/", so
    // errors look the same for any folder.
    auto read = [&](const std::string& rel) {
        const std::string name = "content/" + rel;
        return std::pair{ReadContentFile(folder / rel, name), name};
    };
    // Reads a content file and hands its text and name to `parse`.
    auto load = [&](const std::string& rel, auto parse) {
        auto [t, n] = read(rel);
        return parse(t, n);
    };
    c.board = load("board.json", ParseBoard);
    c.physics = load("physics.json", ParsePhysics);
    c.walker = load("walker.json", ParseWalker);
    // The layer comes from the physics content, so that has to be read before this line.
    c.walker.layer = c.physics.walkerLayer;
    c.bot = load("bot.json", ParseBot);
    c.upgrade = load("upgrade.json", ParseUpgrade);
    c.items = load("items.json", ParseItems);
    c.cosmetics = load("cosmetics.json", ParseCosmetics);
    // Needs the finished item table, where the skin case looks up its ids.
    c.cases = std::make_shared<const CasesContent>(LoadCasesContent(folder, *c.items.itemTable));
    // Read before the levels, because the loop below resolves their names against it.
    if (withLegLibrary) c.legs = load("legs/library.json", ParseLegLibrary);
    c.pools = load("pools.json", ParsePools);
    c.menus = load("menus.json", ParseMenus);
    c.sounds = load("sounds.json", ParseSounds);
    c.effects = load("effects.json", ParseEffects);
    auto [scenesText, scenesName] = read("scenes.json");
    const Document scenes(scenesText, scenesName);
    const Field root = scenes.Root();
    root.OnlyKeys({"about", "levels"});
    const Field levels = root["levels"];
    if (levels.Size() < 1) levels.Fail("must name at least one level");
    for (std::size_t i = 0; i < levels.Size(); ++i) {
        const std::string file = levels.At(i).ContentPath();
        // Noted in both modes, so the list of files is complete even when no level is parsed yet.
        c.levelFiles.push_back(file);
        if (levelReading == LevelReading::WhenPlayed) {
            // Only that it is there: its fields are checked when it is played.
            if (!std::filesystem::is_regular_file(folder / file))
                levels.At(i).Fail("names a file that is not there (" + file + ")");
            continue;
        }
        c.levels.push_back(load(file, ParseLevel));
        // Works on the stored level, after the move into the list, so the recordings end up where
        // the game reads them.
        if (withLegLibrary) ResolveBotLegs(c.levels.back(), c.legs);
    }
    return c;
}

std::size_t LevelCount(const GameContent& content) {
    // Levels read when played leave levels empty while levelFiles is full; the larger of the two
    // sizes is right in both modes.
    return std::max(content.levels.size(), content.levelFiles.size());
}

LevelContent LoadLevel(const GameContent& content, std::size_t index) {
    // An already parsed level is returned as a copy and its file is not read again.
    if (index < content.levels.size()) return content.levels[index];
    // Indices start at 0 but the message counts from 1: with five levels, index 5 gives "has no
    // level 6".
    if (index >= content.levelFiles.size())
        throw ContentError("content/scenes.json", "levels",
                           fmt::format("has no level {}", index + 1));
    const std::string& file = content.levelFiles[index];
    LevelContent level =
        ParseLevel(ReadContentFile(content.folder / file, "content/" + file), "content/" + file);
    // An empty library means it was not loaded; resolving against it would reject any level that
    // names recordings.
    if (!content.legs.records.empty()) ResolveBotLegs(level, content.legs);
    return level;
}
