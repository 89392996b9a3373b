/*
 * Draws one small picture per skin and stores it in the item as its icon. PaintSkinIcons builds a
 * private world with a camera, a light and one subject, then walks the table: each item sets the
 * subject's mesh, angle and material, the renderer draws it at double size, and Shrink averages
 * that down to the final picture. The studio and the two meshes are built once and reused, so
 * whatever differs between leg and body icons has to be set again for every item.
 */
#include "game/shop/SkinIcons.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "game/shop/BodySkin.h"
#include "game/shop/ItemTable.h"
#include "game/shop/LegSkin.h"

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
                // Four bytes add up to 1020 at most, too much for a byte. The division drops the
                // remainder: 10, 11, 11 and 11 give 43 / 4 = 10.
                int sum = 0;
                for (int sy = 0; sy < kOversample; ++sy)
                    for (int sx = 0; sx < kOversample; ++sx)
                        sum += src[static_cast<std::size_t>(
                            ((y * kOversample + sy) * big.width() + x * kOversample + sx) * 4 + c)];
                dst[static_cast<std::size_t>((y * w + x) * 4 + c)] =
                    static_cast<std::uint8_t>(sum / (kOversample * kOversample));
            }
    out->MarkChanged();
    return out;
}

}  // namespace

int PaintSkinIcons(const ItemTable& table, glm::vec3 bodySize, int pixels) {
    if (!engine::gpu::Available() || pixels < 1) return 0;
    // A world of its own, so that nothing of the game's scenes shows in the icons and the icon
    // studio never shows in the game.
    engine::World studio;
    engine::GameObject* cameraObject = studio.CreateObject("Icon Camera");
    cameraObject->transform().SetPosition({0.0f, 0.0f, -4.2f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // At a distance of 4.2 a 24 degree view spans about 1.79 units, which leaves a margin around
    // the loop's width of 2 * (0.56 + 0.08) = 1.28.
    camera->fieldOfView = 24.0f;
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    engine::GameObject* lightObject = studio.CreateObject("Icon Light");
    lightObject->transform().SetEulerAngles({52.0f, 30.0f, 0.0f});
    lightObject->AddComponent<engine::Light>()->intensity = 0.9f;

    engine::GameObject* subject = studio.CreateObject("Icon Subject");
    auto* filter = subject->AddComponent<engine::MeshFilter>();
    auto* look = subject->AddComponent<engine::MeshRenderer>();
    const auto leg = LoopLeg(0.56f, 0.16f, 40);
    const auto body = engine::Mesh::Box(bodySize);

    engine::Renderer renderer;
    int painted = 0;
    for (const auto& item : table.items) {
        // Null again for each item, so a null entry, an item of neither kind or a skin without a
        // material is skipped below and keeps its icon, rather than being drawn in the previous
        // item's material.
        std::shared_ptr<engine::Material> material;
        if (auto l = std::dynamic_pointer_cast<LegSkin>(item)) {
            material = l->material;
            filter->mesh = leg;
            subject->transform().SetEulerAngles({10.0f, -28.0f, 0.0f});
            camera->backgroundColor = kLegBackground;
        } else if (auto b = std::dynamic_pointer_cast<BodySkin>(item)) {
            material = b->material;
            filter->mesh = body;
            subject->transform().SetEulerAngles({-14.0f, -30.0f, 0.0f});
            camera->backgroundColor = kBodyBackground;
        }
        if (!material) continue;
        look->material = material;
        engine::Texture2D big(pixels * kOversample, pixels * kOversample,
                              engine::Texture2D::Format::Rgba8);
        // A failed draw ends the whole run; the icons painted before it stay in place and are
        // counted.
        if (!renderer.RenderToTexture(*camera, big)) break;
        item->itemIcon = Shrink(big);
        ++painted;
    }
    return painted;
}
