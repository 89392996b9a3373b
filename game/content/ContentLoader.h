#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/ContentFolder.h"
#include "game/content/PhysicsContent.h"
#include "game/content/SceneryContent.h"
#include "game/drawing/ObjectCreatorSettings.h"
#include "game/menus/MenuLinks.h"
#include "game/race/MapSettings.h"
#include "game/walker/LegLibrary.h"

namespace engine {
class Material;
class Mesh;
struct PhysicsMaterial;
}  // namespace engine
struct UpgradeConfig;
struct SoundRecipes;
class ItemTable;
class LegSkin;
class BodySkin;
struct CasesContent;
struct RaceEffectPresets;

// A content file that is missing, malformed or out of range. what() is one line
// that names the file and the field: "content/walker.json: mainBody.mass: must
// be greater than 0 (is -1)". Programs print it and stop with a non-zero exit.
class ContentError : public std::runtime_error {
  public:
    ContentError(std::string file, std::string field, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

  private:
    std::string file_;
    std::string field_;
};

// A shape made of an engine mesh: "box" (size), "cylinder" (radius, height,
// sides, axis 0/1/2 = x/y/z) or "sphere" (radius, rings, segments).
struct ShapeContent {
    std::string kind;
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 1.0f;
    int sides = 16;
    int axis = 1;
    int rings = 8;
    int segments = 12;
    std::shared_ptr<engine::Mesh> mesh;
};

// Something shown and nothing more (the crown, effects): a shape, a material
// and where it sits.
struct VisualContent {
    ShapeContent shape;
    std::shared_ptr<engine::Material> material;
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};
};

// content/board.json: the drawing board's rectangle and its draw camera. They
// fix the world-space form of every stroke, the recorded ones included.
struct BoardContent {
    // The screen the recordings were made on (pixels; the headless screen).
    glm::ivec2 referenceScreen{540, 960};
    // The board's rectangle on that screen, origin at the bottom left.
    glm::vec2 rectMin{0.0f};
    glm::vec2 rectSize{0.0f};
    // The board rectangle's local scale (board points are screen points divided by it).
    glm::vec2 scale{1.0f};
    // The board element's world z (the depth of a stroke is this minus the main camera's z).
    float worldZ = 0.0f;
    float minDistanceBetweenPoints = 25.0f;
    // The hint stroke drawn on the empty board, in fractions of the board's
    // rectangle (0,0 bottom left), in drawing order.
    std::vector<glm::vec2> hint;
    struct Camera {
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f};
        bool orthographic = true;
        float orthographicSize = 5.0f;
        float fieldOfView = 60.0f;
        float nearClipPlane = 0.3f;
        float farClipPlane = 100.0f;
    } drawCamera;
    // How the recorded strokes were made from the human strokes.
    struct Recording {
        // Main camera z of the level the recordings assume (it only moves their z).
        float mainCameraZ = -10.0f;
        // Pixels of the source strokes per board pixel.
        float scale = 1.0f;
        // Frames per second at which the board samples the finger.
        float frameRate = 60.0f;
    } recording;
};

// content/walker.json: the walker template.
struct WalkerContent {
    std::string bodyTag;
    struct Body {
        glm::vec3 size{1.0f};
        float mass = 1.0f;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        float maxAngularVelocity = 7.0f;
        // engine::RigidbodyConstraints bits (the planar locks of a side-on race).
        unsigned constraints = 0;
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<engine::PhysicsMaterial> physicsMaterial;
    } mainBody;
    struct Mount {
        float radius = 0.2f;
        float depth = 0.1f;
        float mass = 0.2f;
        float maxAngularVelocity = 7.0f;
        std::shared_ptr<engine::Material> material;
    } mounts;
    struct Motor {
        bool freeSpin = false;
        // The most the kick that frees a stuck walker may lift it (world units).
        float stuckKickClearance = 2.5f;
    } motor;
    struct Legs {
        float mass = 0.5f;
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<engine::PhysicsMaterial> physicsMaterial;
    } legs;
    ObjectCreatorSettings objectCreatorSettings;
    // The collision layer of every part (content/physics.json: walkerLayer).
    int layer = 0;
    VisualContent crown;
    VisualContent respawnAppearEffect;
    VisualContent shockwave;
};

// content/bot.json: what the bot template changes of the walker template.
struct BotContent {
    std::string bodyTag;
    std::shared_ptr<engine::Material> bodyMaterial;
};

// content/items.json: the skin catalogue and the default skins.
struct ItemsContent {
    std::shared_ptr<ItemTable> itemTable;
    std::shared_ptr<LegSkin> defaultLeg;
    std::shared_ptr<BodySkin> defaultBody;
};

// content/cosmetics.json: the bots' body colours and shapes.
struct CosmeticsContent {
    std::vector<std::shared_ptr<engine::Material>> bodyMaterials;
    std::vector<std::shared_ptr<engine::Mesh>> bodyShapes;
};

// content/legs/library.json: the recorded strokes.
struct LegLibraryContent {
    std::vector<LegRecording> records;
    // Where each came from ("circle s02 fast 7"), for tools.
    std::vector<std::string> names;
};

// A static piece of the course: a box.
struct GroundPieceContent {
    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 size{1.0f};
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::PhysicsMaterial> physicsMaterial;
};

// A solid part of a moving course piece: a shape placed in the piece's own frame.
struct CoursePartContent {
    ShapeContent shape;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

// A moving piece of the course or a coin; content/levels/README.md lists the
// kinds and their fields. A row of coins in the file becomes one entry per coin.
struct CoursePieceContent {
    // "coin", "finishLine", "hoveringPlatform", "rotatingPlatform", "mill", "launchPad".
    std::string kind;
    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    // Platforms and mills: the solid parts. A launch pad: the plate it shows.
    std::vector<CoursePartContent> parts;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::PhysicsMaterial> physicsMaterial;
    // Coin: degrees per second about its own z axis.
    float speed = 0.0f;
    // Finish line: the two markers, the trail's lifetime and its look.
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    float time = 0.0f;
    float width = 0.3f;
    glm::vec4 color{1.0f};
    // Bobbing and spinning platforms.
    float upperLimit = 0.0f;
    float lowerLimit = 0.0f;
    float delay = 0.0f;
    float rotateSpeed = 0.0f;
    float direction = 0.0f;
    bool yoyo = false;
    bool rotateHorizontal = false;
    // Mill: degrees per second about x, y and z.
    glm::vec3 EulerAngleVelocity{0.0f};
    // Launch pad: the trigger box and the push it gives.
    glm::vec3 size{1.0f};
    glm::vec3 impulse{1100.0f, 200.0f, 0.0f};
};

// The level's end-of-race coin burst.
struct CoinBurstContent {
    float spawnCount = 0.0f;
    float spawnRadius = 1.0f;
    // The burst's centre, in the main camera's frame (the end-of-race photo moves
    // the camera, and the burst goes with it).
    glm::vec3 spawnMarker{0.0f, 0.0f, 7.0f};
    // How far in front of the camera the coins gather under the coin counter.
    float gatheringDepth = 6.0f;
};

// content/levels/*.json: one level.
struct LevelContent {
    std::string file;
    std::string name;
    MapSettings mapSettings;
    glm::vec3 playerSpawn{0.0f};
    glm::vec3 player2SpawnPos{0.0f};
    glm::vec3 player3SpawnPos{0.0f};
    struct Camera {
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f};
        float fieldOfView = 60.0f;
    } camera;
    std::vector<GroundPieceContent> ground;
    std::vector<CoursePieceContent> coursePieces;
    CoinBurstContent coinBurst;
    // Decoration only: no colliders, no part in the race.
    std::vector<SceneryItemContent> scenery;
    // The recordings its bots take legs from, by name in the leg library (game/content/BotLegs.h),
    // and those recordings once looked up; both empty when the level names none.
    std::vector<std::string> botLegNames;
    std::vector<LegRecording> botLegs;
    // The level's scenery mood (its palette of field, hills, trees and sky), one of
    // kSceneryMoods; empty when the level does not name one.
    std::string mood;
};

inline constexpr const char* kSceneryMoods[] = {"meadow", "autumn", "dusk", "snow", "desert"};

// content/pools.json: how many copies each object pool makes at start.
struct PoolContent {
    // The pooled template's name (the pool's name): only "coin r" is known.
    std::string name;
    int poolSize = 0;
};

// Everything authored that the race needs.
struct GameContent {
    std::filesystem::path folder;
    BoardContent board;
    WalkerContent walker;
    BotContent bot;
    std::shared_ptr<UpgradeConfig> upgrade;
    ItemsContent items;
    CosmeticsContent cosmetics;
    LegLibraryContent legs;
    // The level files of scenes 1 and up, in order (content/scenes.json), relative to the
    // content folder.
    std::vector<std::string> levelFiles;
    // The levels themselves, in the same order; empty when the content was loaded to read
    // each level when it is played (LevelReading::WhenPlayed).
    std::vector<LevelContent> levels;
    std::vector<PoolContent> pools;
    PhysicsContent physics;
    // content/menus.json.
    MenuLinks menus;
    // The loot cases and the chest (content/cases.json).
    std::shared_ptr<const CasesContent> cases;
    // content/sounds.json.
    std::shared_ptr<const SoundRecipes> sounds;
    // content/effects.json.
    std::shared_ptr<const RaceEffectPresets> effects;
};

// The content folder (engine/platform/ContentFolder.h: $INKSTRIDE_CONTENT_DIR, an installed copy,
// $XDG_DATA_DIRS, a build tree's link).
using engine::ContentFolder;

// Reads every content file of the folder. Throws ContentError on the first
// file that is missing, malformed or out of range. Without the leg library
// (for the tool that makes it) legs/library.json is not read.
// When the level files are read: all of them as the content loads (tools and tests, which
// check every one), or each when its level is played (the game: its start and memory stay the
// same however many levels there are; LoadLevel reads one).
enum class LevelReading { AtLoad, WhenPlayed };
GameContent LoadGameContent(const std::filesystem::path& folder, bool withLegLibrary = true,
                            LevelReading levels = LevelReading::AtLoad);

// Level `index` (0 for scene 1) of the content: the one read at load, or else its file read
// now (with its bot recordings looked up). Throws ContentError for a bad file.
LevelContent LoadLevel(const GameContent& content, std::size_t index);
// How many levels the content lists.
std::size_t LevelCount(const GameContent& content);

// The single files, for tools and tests. `name` is the file's name as errors
// show it; each throws ContentError.
BoardContent ParseBoard(const std::string& json, const std::string& name);
WalkerContent ParseWalker(const std::string& json, const std::string& name);
BotContent ParseBot(const std::string& json, const std::string& name);
std::shared_ptr<UpgradeConfig> ParseUpgrade(const std::string& json, const std::string& name);
ItemsContent ParseItems(const std::string& json, const std::string& name);
CosmeticsContent ParseCosmetics(const std::string& json, const std::string& name);
LegLibraryContent ParseLegLibrary(const std::string& json, const std::string& name);
LevelContent ParseLevel(const std::string& json, const std::string& name);
std::vector<PoolContent> ParsePools(const std::string& json, const std::string& name);
// Reads a level file on its own (inkstride-sim --level-file).
LevelContent LoadLevelFile(const std::filesystem::path& path);

// The whole text of a content file; ContentError when it cannot be read (missing, a folder or
// another special file, larger than 64 MiB).
std::string ReadContentFile(const std::filesystem::path& path, const std::string& name);

// Lists and objects nested deeper than this make a content file invalid.
inline constexpr int kMaxContentNesting = 64;

// The JSON of a content file. Not JSON, a number beyond a double's range (1e400) or nesting
// deeper than kMaxContentNesting: a ContentError naming the file.
nlohmann::json ParseContentJson(const std::string& text, const std::string& name);

// Whether a path named in a content file stays inside the content folder: relative, and
// without a ".." part.
bool IsInsideContentFolder(const std::string& path);
