/*
 * Stores triangle meshes behind setters that raise a version number, and builds ready shapes
 * through them. A builder fills vertex and index lists and hands the vertices over first, since
 * SetVertices drops normals and the shadow shape. Box, Cylinder, Crown, Sphere and Quad then let
 * RecalculateNormals derive normals from the winding, while RoundedBox, Coin and Arc compute
 * normals along with the positions and have OrientOutward fit the winding to them. The version
 * also tells UpdateBounds when its kept box is stale.
 */
#include "engine/geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>
#include <tuple>

namespace engine {
namespace {

// Turns each triangle so that its winding gives the normal its vertices carry (clockwise seen
// from the side the normals point to), for meshes built with their normals given.
void OrientOutward(const std::vector<glm::vec3>& v, const std::vector<glm::vec3>& n,
                   std::vector<int>& t) {
    // Indices are used unchecked, so they must all lie inside v, and n must hold one normal for
    // each vertex.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::vec3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])],
                        c = v[static_cast<size_t>(t[i + 2])];
        const glm::vec3 want = n[static_cast<size_t>(t[i])] + n[static_cast<size_t>(t[i + 1])] +
                               n[static_cast<size_t>(t[i + 2])];
        // Swapping two corners reverses the cross product. A triangle without area gives 0 and
        // stays as it is, like the collapsed ones at the coin's centre.
        if (glm::dot(glm::cross(b - a, c - a), want) < 0.0f) std::swap(t[i + 1], t[i + 2]);
    }
}

}  // namespace

// Triangles and texture coordinates stay, so after a change of vertex count they have to be set
// again to match.
void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    normals_.clear();
    shadingNormals_.clear();
    shadowShape.reset();  // it stood for the old shape
    ++version_;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    ++version_;
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::SetUV(std::vector<glm::vec2> uv) {
    uv_ = std::move(uv);
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    shadingNormals_.clear();
    uv_.clear();
    triangles_.clear();
    ++version_;
}

// Adds each triangle's cross product to its three corners, then scales the sums to length 1. The
// product is twice the triangle's area long, so larger faces weigh more: right-angled legs of 2
// and 1 count double those of 1 and 1.
void Mesh::RecalculateNormals() {
    // In place: a mesh rebuilt again and again keeps its buffer.
    const size_t nv = vertices_.size();
    normals_.assign(nv, glm::vec3(0.0f));
    const glm::vec3* v = vertices_.data();
    glm::vec3* n = normals_.data();
    const int* t = triangles_.data();
    const size_t count = triangles_.size() / 3 * 3;
    for (size_t i = 0; i < count; i += 3) {
        // A negative index turns into a huge one here and is skipped with the
        // ones past the end.
        const size_t sa = static_cast<size_t>(t[i]), sb = static_cast<size_t>(t[i + 1]),
                     sc = static_cast<size_t>(t[i + 2]);
        if (sa >= nv || sb >= nv || sc >= nv) continue;
        // Clockwise winding seen from the front, as in a left-handed world.
        const glm::vec3 face = glm::cross(v[sb] - v[sa], v[sc] - v[sa]);
        n[sa] += face;
        n[sb] += face;
        n[sc] += face;
    }
    for (size_t i = 0; i < nv; ++i) {
        const float len = glm::length(n[i]);
        // A vertex that no triangle with an area uses has a zero sum; it keeps a zero normal, as
        // dividing by its length would give NaN.
        n[i] = len > 1e-12f ? n[i] * (1.0f / len) : glm::vec3(0.0f);
    }
    ++version_;
}

// Writes one new vertex for each valid index, so a vertex shared by six triangles becomes six.
// With nothing shared, RecalculateNormals finds one face per vertex; it also raises the version
// for the lists replaced here.
void Mesh::SplitForFlatShading() {
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<int> t;
    const size_t count = triangles_.size() / 3 * 3;
    v.reserve(count);
    t.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int idx = triangles_[i];
        if (idx < 0 || static_cast<size_t>(idx) >= vertices_.size()) continue;
        v.push_back(vertices_[static_cast<size_t>(idx)]);
        if (uv_.size() == vertices_.size()) uv.push_back(uv_[static_cast<size_t>(idx)]);
        t.push_back(static_cast<int>(v.size()) - 1);
    }
    vertices_ = std::move(v);
    uv_ = std::move(uv);
    triangles_ = std::move(t);
    RecalculateNormals();
}

void Mesh::SetShadingNormals(std::vector<glm::vec3> normals) {
    shadingNormals_ = std::move(normals);
    ++version_;
}

std::vector<glm::vec3> Mesh::SmoothNormals() const {
    if (!shadingNormals_.empty() && shadingNormals_.size() == vertices_.size())
        return shadingNormals_;
    // Positions are compared exactly, so only vertices with equal coordinates share a sum. At a
    // box corner the normals x, y and z add up to (1, 1, 1), of length 1.73, and all three
    // vertices get about (0.58, 0.58, 0.58).
    std::map<std::tuple<float, float, float>, glm::vec3> sums;
    const size_t n = std::min(vertices_.size(), normals_.size());
    for (size_t i = 0; i < n; ++i)
        sums[{vertices_[i].x, vertices_[i].y, vertices_[i].z}] += normals_[i];
    std::vector<glm::vec3> out(vertices_.size(), glm::vec3(0.0f, 0.0f, -1.0f));
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 s = sums[{vertices_[i].x, vertices_[i].y, vertices_[i].z}];
        const float len = glm::length(s);
        // Opposite normals cancel to about zero and leave no direction, so each vertex then keeps
        // its own.
        out[i] = len > 1e-6f ? s / len : normals_[i];
    }
    return out;
}

// Recomputes the box only when the version has moved, which is why a change to the vertices has to
// raise it. boundsVersion_ starts at the largest value and version_ at 0, so the first call
// computes.
void Mesh::UpdateBounds() const {
    if (boundsVersion_ == version_) return;
    boundsVersion_ = version_;
    // Starting from the first vertex keeps the origin out of the box of a mesh that lies away from
    // it.
    boundsMin_ = boundsMax_ = vertices_.empty() ? glm::vec3(0.0f) : vertices_[0];
    for (const auto& p : vertices_) {
        boundsMin_ = glm::min(boundsMin_, p);
        boundsMax_ = glm::max(boundsMax_, p);
    }
}

glm::vec3 Mesh::boundsMin() const {
    UpdateBounds();
    return boundsMin_;
}

glm::vec3 Mesh::boundsMax() const {
    UpdateBounds();
    return boundsMax_;
}

std::shared_ptr<Mesh> Mesh::Box(glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    std::vector<glm::vec3> v;
    std::vector<int> t;
    // Six faces, four vertices each, wound clockwise seen from outside.
    const glm::vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Each row holds the outward normal n and two edge directions with w x u = n, which the index
    // order below relies on. Multiplying by h picks the half sizes: for a size of (2, 4, 6) the +x
    // face is centred at (1, 0, 0) and reaches 3 along z and 2 along y.
    for (const auto& f : axes) {
        const glm::vec3 n = f[0], u = f[1], w = f[2];
        const int base = static_cast<int>(v.size());
        const glm::vec3 c = n * h;
        const glm::vec3 du = u * h, dw = w * h;
        v.push_back(c - du - dw);
        v.push_back(c - du + dw);
        v.push_back(c + du + dw);
        v.push_back(c + du - dw);
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->RecalculateNormals();
    return m;
}

// Gives each side a wall quad and two cap triangles with ten vertices of their own. As sides and
// caps share none, RecalculateNormals leaves the walls flat and the cap edges sharp.
std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int sides, int axis) {
    sides = std::max(3, sides);
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    std::vector<glm::vec3> v;
    std::vector<int> t;
    auto place = [axis](float a, float b, float along) {
        if (axis == 0) return glm::vec3(along, a, b);
        if (axis == 2) return glm::vec3(a, b, along);
        return glm::vec3(a, along, b);
    };
    const float h = height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = glm::two_pi<float>() * i / sides;
        const float a1 = glm::two_pi<float>() * (i + 1) / sides;
        const glm::vec2 p0(std::cos(a0) * radius, std::sin(a0) * radius);
        const glm::vec2 p1(std::cos(a1) * radius, std::sin(a1) * radius);
        const int b = static_cast<int>(v.size());
        v.push_back(place(p0.x, p0.y, -h));
        v.push_back(place(p1.x, p1.y, -h));
        v.push_back(place(p1.x, p1.y, h));
        v.push_back(place(p0.x, p0.y, h));
        t.insert(t.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        const int c = static_cast<int>(v.size());
        v.push_back(place(0, 0, h));
        v.push_back(place(p0.x, p0.y, h));
        v.push_back(place(p1.x, p1.y, h));
        t.insert(t.end(), {c, c + 1, c + 2});
        const int d = static_cast<int>(v.size());
        v.push_back(place(0, 0, -h));
        v.push_back(place(p1.x, p1.y, -h));
        v.push_back(place(p0.x, p0.y, -h));
        t.insert(t.end(), {d, d + 1, d + 2});
    }
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->RecalculateNormals();
    return m;
}

std::shared_ptr<Mesh> Mesh::Crown(float radius, float height, int points) {
    points = std::max(3, points);
    auto m = std::make_shared<Mesh>();
    m->name = "Crown";
    std::vector<glm::vec3> v;
    std::vector<int> t;
    const float base = -height * 0.5f, band = base + height * 0.45f, tip = base + height;
    // Each spike takes two steps: its feet stand on even steps and its tip on the odd one between.
    // With 5 points the last spike runs from step 8 to step 10, a full turn back to step 0.
    const int steps = points * 2;
    auto at = [radius](int i, int count, float y, float r) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(count);
        return glm::vec3(std::cos(a) * radius * r, y, std::sin(a) * radius * r);
    };
    for (int i = 0; i < steps; ++i) {
        // The band: a quad from the base to the top of the band.
        int b = static_cast<int>(v.size());
        v.insert(v.end(), {at(i, steps, base, 1.0f), at(i + 1, steps, base, 1.0f),
                           at(i + 1, steps, band, 1.0f), at(i, steps, band, 1.0f)});
        t.insert(t.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        // Above it, every other step rises to a spike leaning a little outwards.
        if (i % 2 == 0) {
            b = static_cast<int>(v.size());
            v.insert(v.end(), {at(i, steps, band, 1.0f), at(i + 2, steps, band, 1.0f),
                               at(i + 1, steps, tip, 1.08f)});
            t.insert(t.end(), {b, b + 2, b + 1});
        }
    }
    // A ball on every spike.
    const float ball = radius * 0.16f;
    // The balls are centred on the tips and so reach above the given height: a radius of 1 and a
    // height of 2 end at y = 1.16.
    for (int i = 1; i < steps; i += 2) {
        const glm::vec3 c = at(i, steps, tip, 1.08f);
        const int first = static_cast<int>(v.size());
        constexpr int kRings = 4, kSegments = 6;
        for (int r = 0; r <= kRings; ++r) {
            const float phi = glm::pi<float>() * static_cast<float>(r) / kRings;
            for (int s = 0; s <= kSegments; ++s) {
                const float th = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
                v.push_back(c + ball * glm::vec3(std::sin(phi) * std::cos(th), std::cos(phi),
                                                 std::sin(phi) * std::sin(th)));
            }
        }
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const int a = first + r * (kSegments + 1) + s, d = a + kSegments + 1;
                t.insert(t.end(), {a, d, a + 1, a + 1, d, d + 1});
            }
    }
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->RecalculateNormals();
    return m;
}

std::shared_ptr<Mesh> Mesh::RoundedBox(glm::vec3 size, float radius, int segments) {
    // Keeps every half size above zero and the radius within the smallest, so that inner below is
    // never negative and the clamp gets a valid range.
    const glm::vec3 h = glm::max(size * 0.5f, glm::vec3(1e-4f));
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    const int round = std::max(1, segments / 2);
    // Where the grid lines of one side fall: evenly over the flat middle, and over the rounded
    // strips at even steps of the rounding's angle, so the curve is as smooth as it is steep.
    auto samples = [&](float half) {
        // Lists grid positions from -half to half. The tangent turns equal angles into distances
        // on the plain box, and its last step, tan(45 degrees) = 1, lands on half itself. With
        // half 1, r 0.25 and segments 2 the result is -1, -0.75, 0.75, 1. Without a flat middle a
        // single 0 stands there.
        std::vector<float> at;
        const float flat = half - r;
        for (int k = round; k >= 1; --k)
            at.push_back(-(flat + r * std::tan(glm::quarter_pi<float>() * k / round)));
        const int steps = flat > 1e-4f ? std::max(1, segments / 4) : 0;
        for (int k = 0; k <= steps; ++k)
            at.push_back(steps == 0 ? 0.0f : -flat + 2.0f * flat * static_cast<float>(k) / steps);
        for (int k = 1; k <= round; ++k)
            at.push_back(flat + r * std::tan(glm::quarter_pi<float>() * k / round));
        return at;
    };
    const glm::vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    std::vector<glm::vec3> v, n;
    std::vector<int> t;
    const glm::vec3 inner = h - glm::vec3(r);
    for (const auto& f : axes) {
        const glm::vec3 nf = f[0], u = f[1], w = f[2];
        const std::vector<float> su = samples(glm::dot(glm::abs(u), h));
        const std::vector<float> sw = samples(glm::dot(glm::abs(w), h));
        const int base = static_cast<int>(v.size());
        const int cols = static_cast<int>(sw.size());
        for (float a : su)
            for (float b : sw) {
                // q lies on the plain box and core is the closest point of the inner one, r
                // smaller on every side. Placing the vertex r away from core towards q rounds it:
                // flat parts stay put, while corners are pulled in along (1, 1, 1) / 1.73, up to
                // signs.
                const glm::vec3 q = nf * glm::dot(glm::abs(nf), h) + u * a + w * b;
                const glm::vec3 core = glm::clamp(q, -inner, inner);
                const glm::vec3 d = q - core;
                const float len = glm::length(d);
                // With a radius of 0, q and core coincide and give no direction, so the face's
                // normal serves and the box stays sharp.
                const glm::vec3 dir = len > 1e-6f ? d / len : nf;
                v.push_back(core + dir * r);
                n.push_back(dir);
            }
        for (int i = 0; i + 1 < static_cast<int>(su.size()); ++i)
            for (int j = 0; j + 1 < cols; ++j) {
                const int a = base + i * cols + j, b = a + cols;
                t.insert(t.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
    }
    OrientOutward(v, n, t);
    auto m = std::make_shared<Mesh>();
    m->name = "RoundedBox";
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->SetNormals(std::move(n));
    // Set after SetVertices, which would reset it. The inner call passes 2 segments and so makes
    // no further shadow shape, which ends the recursion.
    if (segments > 2) m->shadowShape = RoundedBox(size, radius, 2);
    return m;
}

std::shared_ptr<Mesh> Mesh::Coin(float radius, float thickness, int sides) {
    sides = std::max(8, sides);
    const float R = radius, top = thickness * 0.5f;
    // Radius and thickness have to be above zero, as an outline piece without length cannot be
    // normalised below. A radius of 1 and a thickness of 0.2 give a top of 0.1, a bevel of
    // min(0.06, 0.04) = 0.04, a field at 0.06 and a star top at 0.088, lower than the rim.
    const float bevel = std::min(R * 0.06f, top * 0.4f);
    const float rimIn = R * 0.80f;               // where the rim's inner wall stands
    const float field = top - thickness * 0.2f;  // the recessed face inside the rim
    const float starTop = field + thickness * 0.14f;
    std::vector<glm::vec3> v, n;
    std::vector<int> t;
    // The outline turned about y: the top field, the rim, the milled edge, the bottom mirrored.
    // Each piece of the outline gets its own vertices, so the rim's edges stay crisp.
    const std::vector<glm::vec2> profile = {
        {0.0f, field},    {rimIn, field},    {rimIn + bevel, top}, {R - bevel, top},
        {R, top - bevel}, {R, -top + bevel}, {R - bevel, -top},    {rimIn + bevel, -top},
        {rimIn, -field},  {0.0f, -field},
    };
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const glm::vec2 p0 = profile[k], p1 = profile[k + 1];
        const glm::vec2 d = p1 - p0;
        // A quarter turn to the left points out of the coin because the outline runs from the top
        // centre outwards, down the edge and back underneath: (1, 0) on the top field gives (0,
        // 1). Reversing the points would turn the normals inwards.
        const glm::vec2 out = glm::normalize(glm::vec2(-d.y, d.x));
        const int base = static_cast<int>(v.size());
        for (int i = 0; i <= sides; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / sides;
            const float c = std::cos(a), s = std::sin(a);
            v.emplace_back(p0.x * c, p0.y, p0.x * s);
            v.emplace_back(p1.x * c, p1.y, p1.x * s);
            n.emplace_back(out.x * c, out.y, out.x * s);
            n.emplace_back(out.x * c, out.y, out.x * s);
        }
        for (int i = 0; i < sides; ++i) {
            const int a = base + 2 * i;
            t.insert(t.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    // A star standing out of each field: its top flat, its walls upright.
    constexpr int kPoints = 5;
    const float outer = rimIn * 0.62f, innerR = rimIn * 0.26f;
    auto corner = [&](int i) {
        // Angles go by 36 degrees from +z, with long and short radii in turn. corner(10) falls on
        // corner(0) again, so the walls can ask for i + 1 without wrapping.
        const float a = glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / kPoints;
        const float rr = i % 2 == 0 ? outer : innerR;
        return glm::vec2(std::cos(a) * rr, std::sin(a) * rr);
    };
    for (const float side : {1.0f, -1.0f}) {
        const int centre = static_cast<int>(v.size());
        v.emplace_back(0.0f, starTop * side, 0.0f);
        n.emplace_back(0.0f, side, 0.0f);
        for (int i = 0; i < 2 * kPoints; ++i) {
            const glm::vec2 c = corner(i);
            v.emplace_back(c.x, starTop * side, c.y);
            n.emplace_back(0.0f, side, 0.0f);
        }
        // Both faces use the same index order, which winds the wrong way on one of them;
        // OrientOutward turns that one.
        for (int i = 0; i < 2 * kPoints; ++i)
            t.insert(t.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % (2 * kPoints)});
        // The corners run anticlockwise, so each wall's outside is to the right of its edge.
        for (int i = 0; i < 2 * kPoints; ++i) {
            const glm::vec2 a = corner(i), b = corner(i + 1);
            const glm::vec2 e = b - a;
            const glm::vec2 out = glm::normalize(glm::vec2(e.y, -e.x));
            const glm::vec3 wn(out.x, 0.0f, out.y);
            const int base = static_cast<int>(v.size());
            v.emplace_back(a.x, starTop * side, a.y);
            v.emplace_back(b.x, starTop * side, b.y);
            v.emplace_back(b.x, field * side, b.y);
            v.emplace_back(a.x, field * side, a.y);
            n.insert(n.end(), {wn, wn, wn, wn});
            t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    OrientOutward(v, n, t);
    auto m = std::make_shared<Mesh>();
    m->name = "Coin";
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->SetNormals(std::move(n));
    return m;
}

std::shared_ptr<Mesh> Mesh::Arc(float radius, float thickness, float angle, int segments) {
    segments = std::max(2, segments);
    constexpr int kRound = 8;
    const float tube = thickness * 0.5f;
    std::vector<glm::vec3> v, n;
    std::vector<int> t;
    for (int i = 0; i <= segments; ++i) {
        const float a = -angle * 0.5f + angle * static_cast<float>(i) / segments;
        // Angle 0 is the top of the circle, and subtracting the radius brings that point to the
        // origin. A radius of 1 and an angle of pi/2 put the ends at x = -0.71 and 0.71, y =
        // -0.29.
        const glm::vec3 centre(radius * std::sin(a), radius * std::cos(a) - radius, 0.0f);
        const glm::vec3 outward(std::sin(a), std::cos(a), 0.0f);
        for (int k = 0; k < kRound; ++k) {
            const float b = glm::two_pi<float>() * static_cast<float>(k) / kRound;
            const glm::vec3 d = outward * std::cos(b) + glm::vec3(0, 0, 1) * std::sin(b);
            v.push_back(centre + d * tube);
            n.push_back(d);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k < kRound; ++k) {
            const int a = i * kRound + k, b = i * kRound + (k + 1) % kRound;
            t.insert(t.end(), {a, b, b + kRound, a, b + kRound, a + kRound});
        }
    // Round ends.
    for (const int end : {0, segments}) {
        const float a = -angle * 0.5f + angle * static_cast<float>(end) / segments;
        const glm::vec3 tangent(std::cos(a), -std::sin(a), 0.0f);
        // The ring's first vertex lies tube outwards from the centre, so taking that off gives the
        // centre back.
        const glm::vec3 tip =
            v[static_cast<size_t>(end * kRound)] - glm::vec3(std::sin(a), std::cos(a), 0.0f) * tube;
        const int c = static_cast<int>(v.size());
        // The cap is a low cone that shares the ring's vertices, so shading runs on from the tube.
        // The tangent points towards growing angles, hence the minus at the start.
        v.push_back(tip + tangent * (end == 0 ? -tube : tube) * 0.6f);
        n.push_back(end == 0 ? -tangent : tangent);
        for (int k = 0; k < kRound; ++k)
            t.insert(t.end(), {c, end * kRound + k, end * kRound + (k + 1) % kRound});
    }
    OrientOutward(v, n, t);
    auto m = std::make_shared<Mesh>();
    m->name = "Arc";
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->SetNormals(std::move(n));
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int rings, int segments) {
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    std::vector<glm::vec3> v;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const float th = glm::two_pi<float>() * s / segments;
            v.emplace_back(radius * std::sin(phi) * std::cos(th), radius * std::cos(phi),
                           radius * std::sin(phi) * std::sin(th));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // A row holds segments + 1 vertices, the last in the first one's place, so s + 1 needs
            // no wrapping. With 6 segments, r = 1 and s = 2 give a = 9 and b = 16.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            t.insert(t.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->RecalculateNormals();
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(glm::vec2 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const glm::vec2 h = size * 0.5f;
    // The order sets the facing: the edges (0, 1, 0) and (1, 1, 0) from the first corner have the
    // cross product (0, 0, -1). The texture coordinates follow the same order.
    m->SetVertices({{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}});
    m->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    m->RecalculateNormals();
    return m;
}

}  // namespace engine
