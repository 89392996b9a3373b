#include "game/shop/SkinIcons.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"

namespace {

// Icons are drawn at twice their size and shrunk, which smooths their edges.
constexpr int kOversample = 2;
// A pale blue backs the leg icons and a cream the body icons, so the background alone tells the
// two kinds apart.
const glm::vec4 kLegBackground{0.86f, 0.91f, 0.96f, 1.0f};
const glm::vec4 kBodyBackground{0.96f, 0.92f, 0.84f, 1.0f};

// A leg drawn as a closed loop: a square tube of `thickness` around a slightly flattened ring.
std::shared_ptr<engine::Mesh> LoopLeg(float radius, float thickness, int segments) {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    const float h = thickness * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a = 6.28318530718f * static_cast<float>(i) / static_cast<float>(segments);
        // The ring is 0.85 as high as it is wide, so `out` is not a unit vector away from the x
        // axis. It is normalized for the corners to keep the tube equally thick all round, while
        // `centre` keeps the flattened shape.
        const glm::vec3 out(std::cos(a), 0.85f * std::sin(a), 0.0f);
        const glm::vec3 centre = out * radius;
        // The cross-section's corners: outward and inward, front and back.
        for (const glm::vec2 c :
             {glm::vec2(h, h), glm::vec2(h, -h), glm::vec2(-h, -h), glm::vec2(-h, h)})
            vertices.push_back(centre + glm::normalize(out) * c.x + glm::vec3(0, 0, c.y));
    }
    for (int i = 0; i < segments; ++i) {
        // Corner k of ring i is vertex i * 4 + k. The modulo closes the loop: with 40 segments, i
        // = 39 joins vertices 156 to 159 to vertices 0 to 3.
        const int a = i * 4, b = ((i + 1) % segments) * 4;
        for (int k = 0; k < 4; ++k) {
            const int k2 = (k + 1) % 4;
            triangles.insert(triangles.end(), {a + k, b + k, b + k2, a + k, b + k2, a + k2});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "icon leg";
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    // The split changes the vertices, so the normals are computed after it.
    mesh->SplitForFlatShading();
    mesh->RecalculateNormals();
    return mesh;
}

// The big picture averaged down by kOversample in each direction.
std::shared_ptr<engine::Texture2D> Shrink(const engine::Texture2D& big) {
    const int w = big.width() / kOversample, h = big.height() / kOversample;
    auto out = std::make_shared<engine::Texture2D>(w, h, engine::Texture2D::Format::Rgba8);
    const auto& src = big.pixels();
    auto& dst = out->pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int sy = 0; sy < kOversample; ++sy)
                    for (int sx = 0; sx < kOversample; ++sx)
                        sum += src[static_cast<std::size_t>(
                            ((y * kOversample + sy) * big.width() + x * kOversample + sx) * 4 + c)];
                dst[static_cast<std::size_t>((y * w + x) * 4 + c)] =
                    static_cast<std::uint8_t>(sum / (kOversample * kOversample));
            }
    // Only ever drawn: once uploaded, the GPU holds the one copy.
    out->ReleasePixelsOnUpload();
    out->MarkChanged();
    return out;
}

// What stays from one picture to the next: the meshes and the renderer's shaders.
struct Studio {
    glm::vec3 bodySize;
    int pixels;
    std::shared_ptr<engine::Mesh> leg = LoopLeg(0.56f, 0.16f, 40);
    std::shared_ptr<engine::Mesh> body = engine::Mesh::Box(bodySize);
    engine::Renderer renderer;
    bool broken = false;

    Studio(glm::vec3 size, int px) : bodySize(size), pixels(px) {}

    std::shared_ptr<engine::Texture2D> Paint(const ItemBase& item) {
        if (broken || pixels < 1 || !engine::gpu::Available()) return nullptr;
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<engine::Mesh> mesh;
        glm::vec3 turn;
        glm::vec4 background;
        if (auto* l = dynamic_cast<const LegSkin*>(&item)) {
            material = l->material, mesh = leg, turn = {10.0f, -28.0f, 0.0f};
            background = kLegBackground;
        } else if (auto* b = dynamic_cast<const BodySkin*>(&item)) {
            material = b->material, mesh = body, turn = {-14.0f, -30.0f, 0.0f};
            background = kBodyBackground;
        }
        if (!material) return nullptr;
        // A world of its own for the length of one picture, so that nothing of the game's
        // scenes shows in the icon and the studio never shows in the game; the game's world is
        // current again once it is gone.
        engine::World studio;
        engine::GameObject* cameraObject = studio.CreateObject("Icon Camera");
        cameraObject->transform().SetPosition({0.0f, 0.0f, -4.2f});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->fieldOfView = 24.0f;
        camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
        camera->backgroundColor = background;
        engine::GameObject* lightObject = studio.CreateObject("Icon Light");
        lightObject->transform().SetEulerAngles({52.0f, 30.0f, 0.0f});
        lightObject->AddComponent<engine::Light>()->intensity = 0.9f;
        engine::GameObject* subject = studio.CreateObject("Icon Subject");
        subject->AddComponent<engine::MeshFilter>()->mesh = mesh;
        subject->AddComponent<engine::MeshRenderer>()->material = material;
        subject->transform().SetEulerAngles(turn);
        engine::Texture2D big(pixels * kOversample, pixels * kOversample,
                              engine::Texture2D::Format::Rgba8);
        if (!renderer.RenderToTexture(*camera, big)) {
            broken = true;  // no off-screen drawing here: the cards keep their patterns
            return nullptr;
        }
        return Shrink(big);
    }
};

SkinIconPainter& CurrentPainter() {
    static SkinIconPainter painter;
    return painter;
}

}  // namespace

void SetSkinIconPainter(SkinIconPainter painter) {
    CurrentPainter() = std::move(painter);
}

glm::vec4 SkinIconBackground(const ItemBase& skin) {
    return dynamic_cast<const BodySkin*>(&skin) ? kBodyBackground : kLegBackground;
}

std::shared_ptr<engine::Texture2D> SkinIconOf(ItemBase& skin) {
    const SkinIconPainter& painter = CurrentPainter();
    // A painted picture lives on the GPU alone: a new GL context (another window) has it
    // painted again.
    const bool lost = skin.itemIconPainted && skin.itemIcon && skin.itemIcon->NeedsPixels();
    if (painter && (!skin.itemIconPainted || lost)) {
        // Tried once per skin: a skin that cannot be drawn keeps its pattern or colour.
        skin.itemIconPainted = true;
        if (auto picture = painter(skin)) skin.itemIcon = std::move(picture);
    }
    return skin.itemIcon;
}

SkinIconPainter SkinIconStudio(glm::vec3 bodySize, int pixels) {
    auto studio = std::make_shared<Studio>(bodySize, pixels);
    return [studio](const ItemBase& item) { return studio->Paint(item); };
}
