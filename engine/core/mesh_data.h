#pragma once
// CPU-side mesh data, the form meshes take before the renderer uploads them and when saved.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<int> triangles; // three vertex indices per triangle
    std::vector<Vec2> uv;       // first texture coordinates, one per vertex or empty
    std::vector<Vec3> normals;  // one per vertex or empty
    std::vector<Color> colors;  // float vertex colours, one per vertex or empty
    std::vector<Color32> colors32; // byte vertex colours, one per vertex or empty

    // True when every triangle index points at a vertex and every per-vertex array is empty or
    // as long as `vertices`.
    bool IsConsistent() const {
        const size_t n = vertices.size();
        if (triangles.size() % 3 != 0) return false;
        for (int i : triangles)
            if (i < 0 || static_cast<size_t>(i) >= n) return false;
        auto fits = [n](size_t s) { return s == 0 || s == n; };
        return fits(uv.size()) && fits(normals.size()) && fits(colors.size()) && fits(colors32.size());
    }
    void Clear() { *this = MeshData{}; }
};

} // namespace engine
