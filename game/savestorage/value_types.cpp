/*
 * Converts meshes between the engine's form and the saved form, array by array, checking
 * consistency only on the way back to the engine.
 */
#include "game/savestorage/value_types.h"

#include "engine/core/log.h"

namespace game {
namespace {
// Range construction converts each element in turn, so length and order carry over and an empty
// array stays empty.
template <class To, class From>
std::vector<To> ConvertAll(const std::vector<From>& from) {
    return std::vector<To>(from.begin(), from.end());
}
} // namespace

MeshSave::MeshSave(const engine::MeshData& mesh)
    : vertices(ConvertAll<Vector3Save>(mesh.vertices)),
      triangles(mesh.triangles),
      uv(ConvertAll<Vector2Save>(mesh.uv)),
      normals(ConvertAll<Vector3Save>(mesh.normals)),
      colors(ConvertAll<ColorSave>(mesh.colors)),
      colors32(ConvertAll<Color32Save>(mesh.colors32)) {}

MeshSave::operator engine::MeshData() const {
    engine::MeshData mesh;
    mesh.vertices = ConvertAll<engine::Vec3>(vertices);
    mesh.triangles = triangles;
    mesh.uv = ConvertAll<engine::Vec2>(uv);
    mesh.normals = ConvertAll<engine::Vec3>(normals);
    mesh.colors = ConvertAll<engine::Color>(colors);
    mesh.colors32 = ConvertAll<engine::Color32>(colors32);
    // Triangle indices were copied as plain numbers, so a bad one survives to this point. One
    // failure discards the whole mesh, not just the array at fault.
    if (!mesh.IsConsistent()) {
        engine::Log::Error("MeshSave => the saved mesh does not fit its " + std::to_string(vertices.size()) +
                           " vertices (triangle indices or array lengths); an empty mesh is used instead");
        return {};
    }
    return mesh;
}

} // namespace game
