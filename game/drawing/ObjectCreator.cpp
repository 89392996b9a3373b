/*
 * Turns a stroke into a leg: each point becomes a square of four corners in the leg's own space,
 * and those corners feed both the drawn tube and the collider. Build spawns the template, works
 * out or reuses the corners, fills the mesh when drawn is on, then builds the collider. The last_
 * record carries corners and mesh from one call to the next.
 */
#include "game/drawing/ObjectCreator.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "game/drawing/Creation.h"
#include "game/drawing/Trigonometry.h"
#include "game/frame/GameManager.h"

using t4vlin::Trigonometry;

void ObjectCreator::OnCreate() {
    if (GameManager::Instance && GameManager::Instance->Refs)
        GameManager::Instance->Refs->ObjectCreator = this;
}

engine::GameObject* ObjectCreator::Build(const std::vector<glm::vec3>& _worldSpacePositions,
                                         const ObjectCreatorSettings& _settings) {
    // A single point has no neighbour to take a direction from.
    if (_worldSpacePositions.size() < 2) {
        engine::Log::WarningF("a leg needs a stroke of at least two points, got {}",
                              _worldSpacePositions.size());
        return nullptr;
    }
    engine::GameObject* leg = world().Instantiate(
        creationTemplate, glm::vec3(_settings.origin, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (_settings.retrieveDisabled) leg->SetActive(false);
    Creation* creation = leg->GetComponent<Creation>();
    if (!creation) {
        engine::Log::Error("the leg template has no Creation component");
        return leg;
    }
    const bool again = SameAsLast(_worldSpacePositions, _settings);
    if (!again) {
        last_.corners = CreateCorners(_worldSpacePositions, _settings.width, _settings.lenghtFactor,
                                      _settings.meshPivot);
        last_.points = _worldSpacePositions;
        last_.settings = _settings;
        // Dropped even when drawn is off; otherwise a repeat of this stroke with drawn on could
        // copy the earlier stroke's shape.
        last_.mesh.reset();
    }
    last_.frame = world().clock().frameCount;
    if (drawn) {
        const std::shared_ptr<const engine::Mesh> first = again ? last_.mesh.lock() : nullptr;
        // The weak pointer is empty once that leg's mesh is gone, and a different version means
        // the mesh has changed since; either way it is rebuilt from the kept corners.
        if (first && first->version() == last_.meshVersion) {
            creation->CopyMesh(*first);
        } else {
            // Vertices go first, because SetTriangles works out the normals from them.
            creation->SetVertices(CreateVertices(last_.corners));
            creation->SetTriangles(CreateTriangles(static_cast<int>(_worldSpacePositions.size())));
        }
        last_.mesh = creation->legMesh();
        last_.meshVersion = creation->legMesh()->version();
    }
    creation->BuildCompoundCollider(last_.corners);
    return leg;
}

bool ObjectCreator::SameAsLast(const std::vector<glm::vec3>& _positions,
                               const ObjectCreatorSettings& _settings) const {
    if (last_.frame != world().clock().frameCount) return false;
    // Bit for bit: a zero's sign or a NaN must not pass for its look-alike.
    auto same = [](const void* a, const void* b, size_t bytes) {
        return std::memcmp(a, b, bytes) == 0;
    };
    const ObjectCreatorSettings& was = last_.settings;
    // The origin and retrieveDisabled are not compared: they set where the leg stands and whether
    // it is active, not its corners.
    return same(&was.width, &_settings.width, sizeof(float)) &&
           same(&was.lenghtFactor, &_settings.lenghtFactor, sizeof(float)) &&
           was.meshPivot == _settings.meshPivot && last_.points.size() == _positions.size() &&
           same(last_.points.data(), _positions.data(), _positions.size() * sizeof(glm::vec3));
}

std::vector<glm::vec3> ObjectCreator::CreateCorners(const std::vector<glm::vec3>& _positions,
                                                    float _width, float _lenghtFactor,
                                                    MeshPivotPoint _pivot) {
    const size_t n = _positions.size();
    std::vector<glm::vec3> corners;
    if (n < 2) return corners;
    corners.resize(4 * n);
    glm::vec3 pivot = _positions[0];
    if (_pivot == MeshPivotPoint::Center) pivot = _positions[n / 2];
    if (_pivot == MeshPivotPoint::End) pivot = _positions[n - 1];
    const float w = _width;
    glm::vec3* out = corners.data();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& p = _positions[i];
        // The pivot becomes the leg's local zero, and the factor scales the spacing but not the
        // width: with the pivot at x = 1 and a factor of 0.5, a point at x = 3 gets cx = 1.
        const float cx = (p.x - pivot.x) * _lenghtFactor;
        const float cy = (p.y - pivot.y) * _lenghtFactor;
        // The last point looks back at the one before it, so its corners come
        // out mirrored across the stroke; the triangle list allows for that.
        const glm::vec3& q = i + 1 < n ? _positions[i + 1] : _positions[n - 2];
        const float theta = Trigonometry::GetAngle(p, q);
        const glm::vec2 u = glm::normalize(Trigonometry::toDirection(theta + 90.0f));
        const glm::vec2 v = glm::normalize(Trigonometry::toDirection(theta - 90.0f));
        // The width is half a side: 0.1 gives a square of 0.2 by 0.2. CreateTriangles relies on
        // this corner order.
        out[0] = {cx + u.x * w, cy + u.y * w, -w};
        out[1] = {cx + u.x * w, cy + u.y * w, w};
        out[2] = {cx + v.x * w, cy + v.y * w, w};
        out[3] = {cx + v.x * w, cy + v.y * w, -w};
        out += 4;
    }
    return corners;
}

std::vector<glm::vec3> ObjectCreator::CreateVertices(const std::vector<glm::vec3>& _corners) {
    std::vector<glm::vec3> vertices(3 * _corners.size());
    glm::vec3* out = vertices.data();
    for (const glm::vec3& corner : _corners) {
        out[0] = corner;
        out[1] = corner;
        out[2] = corner;
        out += 3;
    }
    return vertices;
}

std::vector<int> ObjectCreator::CreateTriangles(int _points) {
    const int n = _points;
    std::vector<int> t;
    if (n < 2) return t;
    // Six indices a face: 24 for a segment's four faces and 6 for each cap, so 3 points give 60.
    // The put calls must add up to exactly this.
    t.resize(static_cast<size_t>(24 * (n - 1) + 12));
    int* out = t.data();
    auto put = [&out](std::initializer_list<int> indices) {
        for (int i : indices)
            *out++ = i;
    };
    // Vertex 12s + 3k + c is copy c of corner k at point s. Copy 0 serves the z faces, copy 1 the
    // u and v sides, copy 2 the caps.
    put({2, 5, 8, 8, 11, 2});
    int a = 12;
    for (int s = 0; s <= n - 2; ++s) {
        const int b = 12 * s;
        a = b + 12;
        // At the last point corners 0 and 3 trade places, as do 1 and 2, so the indices are
        // swapped to keep the tube from twisting: with two points (a = 12) the first face is 0, 9,
        // 12 and 12, 21, 0.
        const bool last = s == n - 2;
        // z = -w
        int x = last ? a : a + 9, y = last ? a + 9 : a;
        put({b, a - 3, x, x, y, b});
        // the cross-section's own u side
        x = last ? a + 10 : a + 1;
        y = last ? a + 7 : a + 4;
        put({b + 1, x, y, y, a - 8, b + 1});
        // z = +w
        x = last ? a + 6 : a + 3;
        y = last ? a + 3 : a + 6;
        put({a - 9, x, y, y, a - 6, a - 9});
        // its own v side
        x = last ? a + 4 : a + 7;
        y = last ? a + 1 : a + 10;
        put({a - 5, x, y, y, a - 2, a - 5});
    }
    // The loop leaves a at the last point's first vertex.
    put({a + 11, a + 2, a + 5, a + 5, a + 8, a + 11});
    return t;
}
