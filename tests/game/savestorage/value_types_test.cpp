/*
 * Checks the wrappers that let engine vectors, quaternions, colours and meshes be saved.
 * Conversions run both ways: shared components are copied, new ones become zero and extra ones are
 * dropped. Meshes get more than a copy: turning a MeshSave back into engine data first checks it
 * against its own vertices, and bad data gives an empty mesh and one logged error. One test also
 * passes a mesh through the JSON serializer.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/log.h"
#include "game/savestorage/serializers.h"
#include "game/savestorage/value_types.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

TEST(VectorWrappers, ConstructorsFillMissingComponentsWithZero) {
    EXPECT_EQ(Vector2Save(3), Vector2Save(3, 0));
    EXPECT_EQ(Vector3Save(3), Vector3Save(3, 0, 0));
    EXPECT_EQ(Vector3Save(3, 4), Vector3Save(3, 4, 0));
    EXPECT_EQ(Vector4Save(3), Vector4Save(3, 0, 0, 0));
    EXPECT_EQ(Vector4Save(3, 4, 5), Vector4Save(3, 4, 5, 0));
    EXPECT_EQ(QuaternionSave(1, 2, 3), QuaternionSave(1, 2, 3, 0)); // w is 0, not the identity's 1
    EXPECT_EQ(QuaternionSave(1), QuaternionSave(1, 0, 0, 0));
}

TEST(VectorWrappers, ConversionsCopySharedComponentsZeroNewOnesAndDropTheRest) {
    // Four different non-zero values, so that a swapped or wrongly zeroed component cannot go
    // unnoticed.
    const Vec4 v4(1, 2, 3, 4);
    EXPECT_EQ(Vector3Save(v4), Vector3Save(1, 2, 3)); // w dropped
    EXPECT_EQ(Vector2Save(v4), Vector2Save(1, 2));
    EXPECT_EQ(Vec4(Vector4Save(v4)), v4);             // and back, all four kept
    EXPECT_EQ(Vec4(Vector2Save(1, 2)), Vec4(1, 2, 0, 0));
    EXPECT_EQ(Vec3(Vector4Save(v4)), Vec3(1, 2, 3));
    EXPECT_EQ(Vec2(Vector3Save(1, 2, 3)), Vec2(1, 2));
    EXPECT_EQ(Vector4Save(Vector2Save(1, 2)), Vector4Save(1, 2, 0, 0));
    EXPECT_EQ(Vector2Save(Vector4Save(1, 2, 3, 4)), Vector2Save(1, 2));
    EXPECT_EQ(Vector3Save(Vec2(5, 6)), Vector3Save(5, 6, 0));
    // Implicit on assignment, as the engine types are used.
    Vector3Save saved = Vec3(7, 8, 9);
    // This line and the one before compile only while the conversions in both directions are not
    // explicit.
    Vec3 restored = saved;
    EXPECT_EQ(restored, Vec3(7, 8, 9));
}

TEST(OtherWrappers, QuaternionAndColoursKeepEveryComponent) {
    // The squares add up to 0.95, so this is not a unit quaternion: a wrapper that normalised it
    // would fail the comparison.
    const engine::Quat q = engine::MakeQuat(0.1f, 0.2f, 0.3f, 0.9f);
    const QuaternionSave qs = q;
    EXPECT_EQ(qs, QuaternionSave(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(engine::Quat(qs), q);
    const engine::Color c(0.25f, 0.5f, 0.75f, 0.125f);
    EXPECT_EQ(engine::Color(ColorSave(c)), c);
    const engine::Color32 c32(1, 2, 3, 4);
    const Color32Save s32 = c32;
    EXPECT_EQ(s32.r, 1);
    EXPECT_EQ(s32.a, 4);
    EXPECT_EQ(engine::Color32(s32), c32);
}

TEST(MeshSave, CarriesTheGeometryAndComesBackWhole) {
    engine::MeshData mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {0, 1, 2};
    mesh.uv = {{0, 0}, {1, 0}, {0, 1}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.colors32 = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const MeshSave saved = mesh;
    EXPECT_TRUE(saved.colors.empty()); // a mesh without float colours has none saved
    EXPECT_EQ(saved.vertices[1], Vector3Save(1, 0, 0));

    SaveGameJsonSerializer json;
    // One stringstream serves both ways without a rewind because its read and write positions are
    // separate.
    std::stringstream stream;
    ASSERT_TRUE(json.Serialize(saved, stream, TextEncoding::UTF8()));
    const auto loaded = json.Deserialize<MeshSave>(stream, TextEncoding::UTF8());
    ASSERT_TRUE(loaded);
    const engine::MeshData back = *loaded;
    EXPECT_EQ(back.vertices, mesh.vertices);
    EXPECT_EQ(back.triangles, mesh.triangles);
    EXPECT_EQ(back.uv, mesh.uv);
    EXPECT_EQ(back.normals, mesh.normals);
    EXPECT_TRUE(back.colors.empty());
    EXPECT_EQ(back.colors32, mesh.colors32);
}

TEST(MeshSave, AMeshThatDoesNotFitItsVerticesBecomesEmptyWithAnError) {
    // Passes the checks as it stands: each index lies in 0 to 2, the indices come in threes, and
    // normals and colours are left empty, which is allowed. Each case copies it and breaks one
    // rule, so a failure points at that rule.
    MeshSave good;
    good.vertices = {Vector3Save(0, 0, 0), Vector3Save(1, 0, 0), Vector3Save(0, 1, 0)};
    good.triangles = {0, 1, 2};
    struct Case { const char* what; MeshSave mesh; };
    std::vector<Case> cases;
    cases.push_back({"index past the vertices", good});
    cases.back().mesh.triangles = {0, 1, 3};
    cases.push_back({"negative index", good});
    cases.back().mesh.triangles = {0, -1, 2};
    cases.push_back({"partial triangle", good});
    cases.back().mesh.triangles = {0, 1};
    cases.push_back({"short normals", good});
    cases.back().mesh.normals = {Vector3Save(0, 0, 1)};
    cases.push_back({"long colours", good});
    cases.back().mesh.colors32.resize(4);
    for (const Case& c : cases) {
        engine::LogCapture log;
        // The check runs in this conversion, so the capture has to exist before it. The caller
        // sees an empty mesh, and the log has the reason.
        const engine::MeshData mesh = c.mesh;
        EXPECT_TRUE(mesh.vertices.empty() && mesh.triangles.empty()) << c.what;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "MeshSave"), 1) << c.what;
    }
    // The unbroken mesh converts, so the refusals above come from the damage alone.
    const engine::MeshData fine = good;
    EXPECT_EQ(fine.triangles.size(), 3u);
}
