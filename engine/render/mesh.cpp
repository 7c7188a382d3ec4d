#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {

Mesh::Mesh(MeshData data) { SetData(std::move(data)); }

// Supplied normals are kept when their count matches the vertices. Inconsistent data is stored
// without computing normals, because the loop below indexes the vertices unchecked.
void Mesh::SetData(MeshData data) {
    data_ = std::move(data);
    if (data_.normals.size() != data_.vertices.size() && data_.IsConsistent()) {
        data_.normals.assign(data_.vertices.size(), Vec3(0));
        for (size_t t = 0; t + 2 < data_.triangles.size(); t += 3) {
            const int a = data_.triangles[t], b = data_.triangles[t + 1], c = data_.triangles[t + 2];
            // The cross product is left at its own length, twice the triangle's area, so larger
            // triangles weigh more in a shared corner's normal. Normalizing happens once after all
            // triangles are summed.
            const Vec3 n = glm::cross(data_.vertices[b] - data_.vertices[a], data_.vertices[c] - data_.vertices[a]);
            data_.normals[a] += n;
            data_.normals[b] += n;
            data_.normals[c] += n;
        }
        for (Vec3& n : data_.normals) n = Normalized(n);
    }
    boundsMin_ = boundsMax_ = Vec3(0);
    if (!data_.vertices.empty()) {
        // Starting from a real vertex instead of zero keeps the origin out of the bounds of a mesh
        // that lies away from it. An empty mesh keeps zero bounds.
        boundsMin_ = boundsMax_ = data_.vertices[0];
        for (const Vec3& v : data_.vertices) {
            boundsMin_ = glm::min(boundsMin_, v);
            boundsMax_ = glm::max(boundsMax_, v);
        }
    }
    // Must change on each call, even for equal data, since a renderer compares versions and not
    // contents.
    ++version_;
}

void Mesh::SetLevels(int segments, std::vector<Level> levels) {
    segments_ = segments;
    levels_ = std::move(levels);
}

namespace Primitives {
namespace {

// Appends a quad (a, b, c, d counter-clockwise seen from the side `n` points to).
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const int base = static_cast<int>(m.vertices.size());
    for (const Vec3& v : {a, b, c, d}) {
        m.vertices.push_back(v);
        m.normals.push_back(n);
    }
    m.uv.insert(m.uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    // Both triangles share the diagonal a-c and keep the winding of the corners.
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution about y: `profile` gives (radius, y, normal radial part, normal y) per
// ring, from bottom to top. Rings share no vertices with other rings so normals stay exact.
struct Ring {
    // The normal parts need not have unit length, as AddRevolution normalizes them.
    float radius, y, nr, ny;
};
void AddRevolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const int base = static_cast<int>(m.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            m.vertices.emplace_back(rings[r].radius * cx, rings[r].y, rings[r].radius * sz);
            m.normals.push_back(Normalized(Vec3(rings[r].nr * cx, rings[r].ny, rings[r].nr * sz)));
            m.uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                              static_cast<float>(r) / static_cast<float>(std::max<size_t>(1, rings.size() - 1)));
        }
    }
    const int stride = segments + 1;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            const int i0 = base + static_cast<int>(r) * stride + s, i1 = i0 + 1;
            const int j0 = i0 + stride, j1 = j0 + 1;
            // A band that closes at a pole is a fan: the other triangle of its quad is a line.
            if (rings[r].radius != 0) m.triangles.insert(m.triangles.end(), {i0, j0, i1});
            if (rings[r + 1].radius != 0) m.triangles.insert(m.triangles.end(), {i1, j0, j1});
        }
}

// A flat disc at height y facing up (up = true) or down.
void AddDisc(MeshData& m, float radius, float y, bool up, int segments) {
    const int centre = static_cast<int>(m.vertices.size());
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.emplace_back(0, y, 0);
    m.normals.push_back(n);
    m.uv.emplace_back(0.5f, 0.5f);
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
        m.normals.push_back(n);
        m.uv.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int s = 0; s < segments; ++s) {
        const int a = centre + 1 + s, b = a + 1;
        // Angles run from +x towards +z, which is clockwise seen from above, so the upward disc
        // swaps its rim vertices.
        if (up) m.triangles.insert(m.triangles.end(), {centre, b, a});
        else m.triangles.insert(m.triangles.end(), {centre, a, b});
    }
}

// Six separate quads give 24 vertices, so each face has its own normal and the edges stay hard.
MeshData BuildBox(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    MeshData m;
    AddQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    AddQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    AddQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    AddQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

MeshData BuildSphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) {
        const float phi = -0.5f * kPi + kPi * static_cast<float>(r) / static_cast<float>(rings);
        // The poles exactly on the axis (cos of a float pi/2 is not quite 0).
        const float c = r == 0 || r == rings ? 0.0f : std::cos(phi), sn = r == 0       ? -1.0f
                                                                          : r == rings ? 1.0f
                                                                                       : std::sin(phi);
        profile.push_back({radius * c, radius * sn, c, sn});
    }
    MeshData m;
    AddRevolution(m, profile, segments);
    return m;
}

// The upper half of a sphere, open below: for things half sunk into the ground.
MeshData BuildDome(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) { // equator to pole
        const float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float c = r == rings ? 0.0f : std::cos(phi), sn = r == rings ? 1.0f : std::sin(phi);
        profile.push_back({radius * c, radius * sn, c, sn});
    }
    MeshData m;
    AddRevolution(m, profile, segments);
    return m;
}

MeshData BuildCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    const float half = std::max(0.0f, height * 0.5f - radius);
    std::vector<Ring> profile;
    for (int r = 0; r <= capRings; ++r) { // bottom hemisphere, pole to equator
        const float phi = -0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
        const float c = r == 0 ? 0.0f : std::cos(phi), sn = r == 0 ? -1.0f : std::sin(phi);
        profile.push_back({radius * c, -half + radius * sn, c, sn});
    }
    for (int r = 0; r <= capRings; ++r) { // top hemisphere, equator to pole
        const float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
        const float c = r == capRings ? 0.0f : std::cos(phi), sn = r == capRings ? 1.0f : std::sin(phi);
        profile.push_back({radius * c, half + radius * sn, c, sn});
    }
    MeshData m;
    AddRevolution(m, profile, segments);
    return m;
}

MeshData BuildCylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    MeshData m;
    // The side has horizontal normals, while the discs bring their own rim vertices with vertical
    // ones, so the rim looks sharp.
    AddRevolution(m, {{radius, -h, 1, 0}, {radius, h, 1, 0}}, segments);
    AddDisc(m, radius, h, true, segments);
    AddDisc(m, radius, -h, false, segments);
    return m;
}

MeshData BuildCone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // The side normal leans up by the slope of the cone.
    const float len = std::sqrt(height * height + radius * radius);
    // For radius 3 and height 4, len is 5 and the normal is (0.8, 0.6), perpendicular to the
    // side's direction (-3, 4).
    const float nr = height / len, ny = radius / len;
    MeshData m;
    // The tip is a whole ring of radius 0, so each segment keeps its own side normal there.
    AddRevolution(m, {{radius, -h, nr, ny}, {0.0f, h, nr, ny}}, segments);
    AddDisc(m, radius, -h, false, segments);
    return m;
}

MeshData BuildPlane(float size) {
    const float h = size * 0.5f;
    MeshData m;
    AddQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return m;
}

MeshData BuildQuad(float width, float height) {
    const float w = width * 0.5f, h = height * 0.5f;
    MeshData m;
    // Corners start at +x so that the winding is counter-clockwise seen from -z; u therefore grows
    // towards -x.
    AddQuad(m, {w, -h, 0}, {-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {0, 0, -1});
    return m;
}

// Primitives of the same kind and parameters are one mesh: a crowd of fighters shares a handful
// of meshes (memory, uploads) instead of building thirty of its own each. A mesh stays in the
// table while anybody holds it.
enum class Kind { Box, Sphere, Dome, Capsule, Cylinder, Cone, Plane, Quad };
// Sizes by their bits, so that any float (a NaN too) is a key of its own.
using Key = std::tuple<Kind, std::uint32_t, std::uint32_t, std::uint32_t, int, int>;
// std::memcpy rather than std::bit_cast: the browser build's C++ library (emscripten 3.1.6) lacks it.
std::uint32_t BitsOf(float f) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
Key KeyOf(Kind kind, float a, float b = 0, float c = 0, int i = 0, int j = 0) {
    return {kind, BitsOf(a), BitsOf(b), BitsOf(c), i, j};
}

// Building a round primitive builds its coarser levels through the same table.
std::recursive_mutex& TableMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

MeshPtr Shared(const Key& key, const std::function<MeshData()>& build) {
    static std::map<Key, std::weak_ptr<Mesh>> table;
    const std::lock_guard lock(TableMutex());
    if (auto it = table.find(key); it != table.end())
        if (MeshPtr m = it->second.lock()) return m;
    // Forget the meshes nobody holds any more before the table grows.
    if (table.size() >= 256) std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
    MeshPtr m = std::make_shared<Mesh>(build());
    table[key] = m;
    return m;
}

// The sides of the coarser levels every round primitive offers below its own.
constexpr int kLevelSegments[] = {6, 8, 12, 16};

// A base's half length between its caps: enough to tell the upper half of a capsule from its lower.
constexpr float kBaseCapsuleHalf = 1e-3f;

bool Positive(float x) { return std::isfinite(x) && x > 0; }

// Gives a newly built primitive its form (`base`, unless it is its own base) and, when it is its
// own base and round, its coarser levels; `coarser(s)` builds the level of s sides. A mesh that
// has them already keeps them.
MeshPtr Finished(MeshPtr mesh, int segments, const std::function<Mesh::Form()>& form,
                 const std::function<MeshPtr(int)>& coarser = nullptr) {
    const std::lock_guard lock(TableMutex());
    if (mesh->segments() != 0 || mesh->form().base) return mesh;
    if (Mesh::Form f = form(); f.base) {
        mesh->SetForm(std::move(f));
        return mesh;
    }
    std::vector<Mesh::Level> levels;
    if (coarser)
        for (int s : kLevelSegments)
            if (s < segments) levels.push_back({coarser(s), s});
    mesh->SetLevels(coarser ? segments : 0, std::move(levels));
    return mesh;
}

// `count` scaled from `segments` sides to `s`, at least `least`.
int Scaled(int count, int segments, int s, int least) {
    return std::max(least, static_cast<int>(std::lround(static_cast<float>(count) * static_cast<float>(s) /
                                                        static_cast<float>(segments))));
}

} // namespace

MeshPtr Box(const Vec3& size) {
    MeshPtr m = Shared(KeyOf(Kind::Box, size.x, size.y, size.z), [&] { return BuildBox(size); });
    return Finished(m, 0, [&] {
        const bool own = size == Vec3(1) || !(Positive(size.x) && Positive(size.y) && Positive(size.z));
        return own ? Mesh::Form{} : Mesh::Form{Box(Vec3(1)), size};
    });
}
MeshPtr Sphere(float radius, int segments, int rings) {
    MeshPtr m = Shared(KeyOf(Kind::Sphere, radius, 0, 0, segments, rings),
                       [&] { return BuildSphere(radius, segments, rings); });
    return Finished(
        m, segments,
        [&] {
            return radius == 0.5f || !Positive(radius) ? Mesh::Form{}
                                                       : Mesh::Form{Sphere(0.5f, segments, rings), Vec3(2 * radius)};
        },
        [&](int s) { return Sphere(radius, s, Scaled(rings, segments, s, 2)); });
}
MeshPtr Dome(float radius, int segments, int rings) {
    MeshPtr m =
        Shared(KeyOf(Kind::Dome, radius, 0, 0, segments, rings), [&] { return BuildDome(radius, segments, rings); });
    return Finished(
        m, segments,
        [&] {
            return radius == 0.5f || !Positive(radius) ? Mesh::Form{}
                                                       : Mesh::Form{Dome(0.5f, segments, rings), Vec3(2 * radius)};
        },
        [&](int s) { return Dome(radius, s, Scaled(rings, segments, s, 1)); });
}
MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    MeshPtr m = Shared(KeyOf(Kind::Capsule, radius, height, 0, segments, capRings),
                       [&] { return BuildCapsule(radius, height, segments, capRings); });
    return Finished(
        m, segments,
        [&] {
            const float baseHeight = 1 + 2 * kBaseCapsuleHalf;
            if ((radius == 0.5f && height == baseHeight) || !Positive(radius) || !std::isfinite(height))
                return Mesh::Form{};
            const float half = std::max(0.0f, height * 0.5f - radius);
            return Mesh::Form{Capsule(0.5f, baseHeight, segments, capRings), Vec3(2 * radius),
                              half / (2 * radius) - kBaseCapsuleHalf};
        },
        [&](int s) { return Capsule(radius, height, s, Scaled(capRings, segments, s, 1)); });
}
MeshPtr Cylinder(float radius, float height, int segments) {
    MeshPtr m = Shared(KeyOf(Kind::Cylinder, radius, height, 0, segments),
                       [&] { return BuildCylinder(radius, height, segments); });
    return Finished(
        m, segments,
        [&] {
            const bool own = (radius == 0.5f && height == 2) || !Positive(radius) || !Positive(height);
            return own ? Mesh::Form{}
                       : Mesh::Form{Cylinder(0.5f, 2, segments), Vec3(2 * radius, height / 2, 2 * radius)};
        },
        [&](int s) { return Cylinder(radius, height, s); });
}
MeshPtr Cone(float radius, float height, int segments) {
    MeshPtr m =
        Shared(KeyOf(Kind::Cone, radius, height, 0, segments), [&] { return BuildCone(radius, height, segments); });
    return Finished(
        m, segments,
        [&] {
            const bool own = (radius == 0.5f && height == 1) || !Positive(radius) || !Positive(height);
            return own ? Mesh::Form{} : Mesh::Form{Cone(0.5f, 1, segments), Vec3(2 * radius, height, 2 * radius)};
        },
        [&](int s) { return Cone(radius, height, s); });
}
MeshPtr Plane(float size) { return Shared(KeyOf(Kind::Plane, size), [&] { return BuildPlane(size); }); }
MeshPtr Quad(float width, float height) {
    return Shared(KeyOf(Kind::Quad, width, height), [&] { return BuildQuad(width, height); });
}

MeshPtr UnitBox() { static MeshPtr m = Box(); return m; }
MeshPtr UnitSphere() { static MeshPtr m = Sphere(); return m; }
MeshPtr UnitDome() { static MeshPtr m = Dome(); return m; }
MeshPtr UnitCapsule() { static MeshPtr m = Capsule(); return m; }
MeshPtr UnitCylinder() { static MeshPtr m = Cylinder(); return m; }
MeshPtr UnitCone() { static MeshPtr m = Cone(); return m; }

} // namespace Primitives
} // namespace engine
