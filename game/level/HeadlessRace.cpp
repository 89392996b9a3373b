#include "game/level/HeadlessRace.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Screen.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/level/LevelScene.h"
#include "game/level/LoadingScene.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A level whose walkers never all become ready is given up after this long.
constexpr double kPreRaceLimit = 60.0;

// A new folder of the race's own under the temporary folder. Without one the race cannot run:
// the shared temporary folder itself is never used, since the race empties its folder at the end.
// mkdtemp draws its letters from the clock and the pattern's address. In the WebAssembly build
// under node, test programs started side by side share both (and the process number is the same
// in every one of them), so two of them drew the same names on every try and one failed with
// "File exists". A part taken from the system's random source keeps such programs apart.
std::filesystem::path MakeTempFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) throw std::runtime_error("a race needs a temporary folder: " + ec.message());
    std::random_device entropy;
    constexpr int kTries = 16;
    for (int attempt = 1;; ++attempt) {
        char part[16];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(entropy()));
        const std::string pattern =
            (base / ("inkstride-race-" + std::string(part) + "-XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) return std::filesystem::path(buf.data());
        if (errno != EEXIST || attempt == kTries)
            throw std::runtime_error("cannot make a folder for the race in " + base.string() +
                                     ": " + std::strerror(errno));
    }
}

// Removing a folder can wait on a busy disk for milliseconds: a race empties
// its folder at once and leaves the empty folder to go when the program ends
// (or when RemoveRaceFolders is called, by a process that ends without exit).
std::mutex foldersMutex;
std::vector<std::filesystem::path>* leftFolders = nullptr;

void RemoveAtExit(const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> lock(foldersMutex);
    if (!leftFolders) {
        leftFolders = new std::vector<std::filesystem::path>;
        std::atexit(RemoveRaceFolders);
    }
    leftFolders->push_back(folder);
}

void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

}  // namespace

void RemoveRaceFolders() {
    std::lock_guard<std::mutex> lock(foldersMutex);
    if (!leftFolders) return;
    for (const std::filesystem::path& f : *leftFolders) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
    }
    leftFolders->clear();
}

std::uint64_t HashBodies(const engine::World& world) {
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& object : world.objects()) {
        const engine::Rigidbody* body = object->GetComponent<engine::Rigidbody>();
        if (!body) continue;
        const glm::vec3 p = object->transform().position();
        const glm::quat q = object->transform().rotation();
        Mix(h, &p, sizeof p);
        Mix(h, &q, sizeof q);
    }
    return h;
}

HeadlessRace::HeadlessRace(std::shared_ptr<const GameContent> content, HeadlessRaceOptions options)
    : content_(std::move(content)), options_(std::move(options)) {
    // First, so that a race that cannot have a folder of its own changes nothing.
    dataFolder_ = MakeTempFolder();
    engine::Random::Seed(options_.seed);
    engine::Screen::SetSize(content_->board.referenceScreen.x, content_->board.referenceScreen.y);
    // Nothing to vibrate, and the log need not hear every leg contact.
    engine::Haptics::SetVibrator([](int) {});
    previousDataFolder_ = engine::DataFolder();
    engine::SetDataFolder(dataFolder_);
    // The folder goes at the end of the race: its saves need not wait for the disk.
    engine::SetScratchFolder(dataFolder_);

    world_ = std::make_unique<engine::World>();
    physics_ = std::make_unique<engine::PhysicsWorld>(*world_);
    runner_ = std::make_unique<engine::FrameRunner>(*world_);

    LevelBuildOptions build;
    build.bots = options_.bots;
    build.drawn = options_.drawn;
    std::vector<engine::SceneInfo> scenes = MakeGameScenes(content_, build);
    if (options_.levelOverride) {
        auto level = std::make_shared<LevelContent>(*options_.levelOverride);
        auto shared = content_;
        engine::SceneInfo info{level->name, [shared, level, build](engine::World& w) {
                                   BuildLevelScene(w, *shared, *level, build);
                               }};
        if (options_.level >= static_cast<int>(scenes.size()))
            options_.level = static_cast<int>(scenes.size());
        if (options_.level == static_cast<int>(scenes.size())) {
            scenes.push_back(info);
        } else {
            scenes[options_.level] = info;
        }
    }
    world_->SetScenes(std::move(scenes));

    // The game manager as the loading scene makes it, without the loading scene's
    // other services, then the player's record: the level to play and the sliders.
    BuildGameManagerObject(*world_);
    GameManager* manager = GameManager::Instance;
    if (manager) {
        FillGameLibraries(*manager, *content_);
        if (PersistentData* data = manager->PersistentData.Get()) {
            data->liveSaveData.levelLeftOffIndex = options_.level;
            data->liveSaveData.speedSliderValue = options_.speedSlider;
            data->liveSaveData.stabilitySliderValue = options_.stabilitySlider;
            data->SaveFile();
        }
    }
    world_->LoadSceneNow(options_.level);
}

HeadlessRace::~HeadlessRace() {
    runner_.reset();
    // The physics goes before its world.
    world_->RemoveSystem(physics_.get());
    physics_.reset();
    world_.reset();
    // Back to the folder the run used before, never to the player's own by accident.
    engine::SetDataFolder(previousDataFolder_);
    engine::Haptics::SetVibrator({});
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder_, ec))
        std::filesystem::remove_all(entry.path(), ec);
    RemoveAtExit(dataFolder_);
    engine::SetScratchFolder({});
}

LevelManager* HeadlessRace::level() const {
    GameManager* gm = GameManager::Instance;
    return (gm && gm->Refs) ? gm->Refs->LevelManager.Get() : nullptr;
}

bool HeadlessRace::Done() const {
    const double now = world_->clock().time;
    if (raceEnd_ >= 0.0) return true;
    if (raceStart_ >= 0.0) return now - raceStart_ > options_.timeLimit;
    return now > kPreRaceLimit;
}

void HeadlessRace::StepFrame() {
    const auto wallStart = std::chrono::steady_clock::now();
    LevelManager* lm = level();
    const double now = world_->clock().time;
    // The board asks for the players when the finger goes down on it while the
    // player's walker is not ready, and hands the stroke over when it lifts.
    if (lm && !fingerDown_ && now >= options_.strokeStart) {
        fingerDown_ = true;
        if (lm->player1 && lm->player1->readyState != ReadyState::Ready) lm->StartPlacingPlayers();
    }
    if (lm && fingerDown_ && !strokeGiven_ &&
        now >= options_.strokeStart + options_.strokeDuration) {
        strokeGiven_ = true;
        if (lm->player1 && options_.playerStroke.size() >= 2)
            lm->player1->RequestParts(options_.playerStroke);
    }
    runner_->Step(kFrameSeconds);
    lm = level();
    if (lm) {
        if (raceStart_ < 0.0 && lm->gameState != GameState::Pre) raceStart_ = world_->clock().time;
        if (raceEnd_ < 0.0 && lm->gameState == GameState::Ended) raceEnd_ = world_->clock().time;
    }
    wallSeconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

HeadlessRaceResult HeadlessRace::Run() {
    while (!Done())
        StepFrame();
    return Result();
}

HeadlessRaceResult HeadlessRace::Result() const {
    HeadlessRaceResult r;
    LevelManager* lm = level();
    r.finished = raceEnd_ >= 0.0;
    const double now = world_->clock().time;
    if (raceStart_ >= 0.0) r.raceSeconds = (r.finished ? raceEnd_ : now) - raceStart_;
    r.frames = runner_->framesRun();
    r.gameSeconds = now;
    r.wallSeconds = wallSeconds_;
    r.speedup = wallSeconds_ > 0.0 ? now / wallSeconds_ : 0.0;
    r.timeScale = world_->clock().timeScale;
    r.hash = HashBodies(*world_);
    if (!lm) return r;
    r.placing = lm->GetPlayerPlacement();
    r.coins = lm->coinsCollectedThisLevel;
    if (lm->placement_txt) r.placementText = lm->placement_txt->text;
    const engine::Ref<DWalker>* slots[3] = {&lm->player1, &lm->player2, &lm->player3};
    for (int i = 0; i < 3; ++i) {
        const DWalker* w = slots[i]->Get();
        if (!w) continue;
        WalkerRaceResult wr;
        wr.slot = "player" + std::to_string(i + 1);
        if (w->mainBody) {
            wr.tag = w->mainBody->gameObject().tag();
            wr.finalX = w->mainBody->position().x;
        }
        wr.falls = w->counters().falls;
        wr.recoveries = w->counters().recoveries;
        wr.stuckFlags = w->counters().stuckFlags;
        wr.stuck = w->isStuck();
        wr.legChanges = w->counters().legChanges;
        r.walkers.push_back(wr);
    }
    return r;
}
