#pragma once
// Plain saved stand-ins for the engine's vectors, rotations, colours and meshes: their public
// fields are exactly what gets saved, so a record can hold them where it would hold the engine
// type. Within the vector family, a conversion copies the components both sides have, sets
// those only the target has to 0 and drops those only the source has.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/core/mesh_data.h"
#include "game/savestorage/save_record.h"

namespace game {

struct Vector3Save;
struct Vector4Save;

struct Vector2Save {
    float x = 0, y = 0;

    Vector2Save() = default;
    explicit Vector2Save(float x_) : x(x_) {}
    Vector2Save(float x_, float y_) : x(x_), y(y_) {}
    Vector2Save(const engine::Vec2& v) : x(v.x), y(v.y) {}
    Vector2Save(const engine::Vec3& v) : x(v.x), y(v.y) {}
    Vector2Save(const engine::Vec4& v) : x(v.x), y(v.y) {}
    Vector2Save(const Vector3Save& v);
    Vector2Save(const Vector4Save& v);
    operator engine::Vec2() const { return {x, y}; }
    operator engine::Vec3() const { return {x, y, 0}; }
    operator engine::Vec4() const { return {x, y, 0, 0}; }
    friend bool operator==(const Vector2Save&, const Vector2Save&) = default;

    BRAWLORA_SAVE_RECORD(Vector2Save, x, y)
};

struct Vector3Save {
    float x = 0, y = 0, z = 0;

    Vector3Save() = default;
    explicit Vector3Save(float x_) : x(x_) {}
    Vector3Save(float x_, float y_) : x(x_), y(y_) {}
    Vector3Save(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3Save(const engine::Vec2& v) : x(v.x), y(v.y) {}
    Vector3Save(const engine::Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3Save(const engine::Vec4& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3Save(const Vector2Save& v) : x(v.x), y(v.y) {}
    Vector3Save(const Vector4Save& v);
    operator engine::Vec2() const { return {x, y}; }
    operator engine::Vec3() const { return {x, y, z}; }
    operator engine::Vec4() const { return {x, y, z, 0}; }
    friend bool operator==(const Vector3Save&, const Vector3Save&) = default;

    BRAWLORA_SAVE_RECORD(Vector3Save, x, y, z)
};

struct Vector4Save {
    float x = 0, y = 0, z = 0, w = 0;

    Vector4Save() = default;
    explicit Vector4Save(float x_) : x(x_) {}
    Vector4Save(float x_, float y_) : x(x_), y(y_) {}
    Vector4Save(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector4Save(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4Save(const engine::Vec2& v) : x(v.x), y(v.y) {}
    Vector4Save(const engine::Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    Vector4Save(const engine::Vec4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    Vector4Save(const Vector2Save& v) : x(v.x), y(v.y) {}
    Vector4Save(const Vector3Save& v) : x(v.x), y(v.y), z(v.z) {}
    operator engine::Vec2() const { return {x, y}; }
    operator engine::Vec3() const { return {x, y, z}; }
    operator engine::Vec4() const { return {x, y, z, w}; }
    friend bool operator==(const Vector4Save&, const Vector4Save&) = default;

    BRAWLORA_SAVE_RECORD(Vector4Save, x, y, z, w)
};

inline Vector2Save::Vector2Save(const Vector3Save& v) : x(v.x), y(v.y) {}
inline Vector2Save::Vector2Save(const Vector4Save& v) : x(v.x), y(v.y) {}
inline Vector3Save::Vector3Save(const Vector4Save& v) : x(v.x), y(v.y), z(v.z) {}

// A rotation, components in (x, y, z, w) order. Built from fewer than four numbers, w is 0 (not
// the identity's 1).
struct QuaternionSave {
    float x = 0, y = 0, z = 0, w = 0;

    QuaternionSave() = default;
    explicit QuaternionSave(float x_) : x(x_) {}
    QuaternionSave(float x_, float y_) : x(x_), y(y_) {}
    QuaternionSave(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    QuaternionSave(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    QuaternionSave(const engine::Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    operator engine::Quat() const { return engine::MakeQuat(x, y, z, w); }
    friend bool operator==(const QuaternionSave&, const QuaternionSave&) = default;

    BRAWLORA_SAVE_RECORD(QuaternionSave, x, y, z, w)
};

struct ColorSave {
    float r = 0, g = 0, b = 0, a = 0;

    ColorSave() = default;
    ColorSave(const engine::Color& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    operator engine::Color() const { return {r, g, b, a}; }
    friend bool operator==(const ColorSave&, const ColorSave&) = default;

    BRAWLORA_SAVE_RECORD(ColorSave, r, g, b, a)
};

// Byte channels in the order r, g, b, a: the layout of engine::Color32.
struct Color32Save {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    Color32Save() = default;
    Color32Save(const engine::Color32& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    operator engine::Color32() const { return {r, g, b, a}; }
    friend bool operator==(const Color32Save&, const Color32Save&) = default;

    BRAWLORA_SAVE_RECORD(Color32Save, r, g, b, a)
};

// A mesh's geometry. Converting back to a mesh checks it: triangle indices that point past the
// vertices, or per-vertex arrays whose lengths do not match them (as a damaged or edited save can
// hold), give an empty mesh and a logged error instead of a mesh the renderer would read past.
class MeshSave {
public:
    std::vector<Vector3Save> vertices;
    std::vector<int> triangles;
    std::vector<Vector2Save> uv;
    std::vector<Vector3Save> normals;
    std::vector<ColorSave> colors;
    std::vector<Color32Save> colors32;

    MeshSave() = default;
    MeshSave(const engine::MeshData& mesh);
    operator engine::MeshData() const;
    friend bool operator==(const MeshSave&, const MeshSave&) = default;

    BRAWLORA_SAVE_RECORD(MeshSave, vertices, triangles, uv, normals, colors, colors32)
};

} // namespace game
