#pragma once
// Meshes: CPU mesh data shared by any number of mesh renderers, and the procedural primitives the
// stick figures, weapons, hair, trees and maps are built from. A mesh needs no GL context; the GL
// renderer uploads it on first draw and again whenever its data changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/mesh_data.h"

namespace engine {

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Mesh {
public:
    // A coarser version of a smooth mesh, with `segments` sides around its axis.
    struct Level {
        MeshPtr mesh;
        int segments = 0;
    };

    Mesh() = default;
    explicit Mesh(MeshData data);

    const MeshData& data() const { return data_; }
    // Replaces the data. Normals are computed (flat per triangle corner average) when missing.
    void SetData(MeshData data);
    // Bumped on every change, so the renderer knows when to upload again.
    std::uint64_t version() const { return version_; }
    // Axis-aligned bounds of the vertices in mesh space.
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // Levels of detail: a smooth solid of revolution about y (the round primitives) has `segments`
    // sides around its axis and coarser versions of itself, coarsest first, which a renderer draws
    // instead when the solid covers few pixels. 0 and none for any other mesh.
    int segments() const { return segments_; }
    const std::vector<Level>& levels() const { return levels_; }
    void SetLevels(int segments, std::vector<Level> levels);

    // How a renderer may draw this mesh instead: as `base`, whose vertices above y = 0 are moved
    // `stretch` up and those below as far down, then scaled by `scale`. Primitives of one kind and
    // tessellation share a base (and the base has the levels of detail), so every size of them
    // draws in one instanced draw. No base: the mesh draws itself.
    struct Form {
        MeshPtr base;
        Vec3 scale{1};
        float stretch = 0;
    };
    const Form& form() const { return form_; }
    void SetForm(Form form) { form_ = std::move(form); }

private:
    MeshData data_;
    int segments_ = 0;
    std::vector<Level> levels_;
    Form form_;
    std::uint64_t version_ = 0;
    Vec3 boundsMin_{0}, boundsMax_{0};
};

// Procedural primitives, centred on the origin, with outward normals and uv. A primitive is shared:
// the same call with the same sizes returns the same mesh while anybody holds it, so never change
// one with SetData; make a Mesh of its data instead. Every box, sphere, dome, capsule, cylinder and cone
// has a base of unit size (see Mesh::Form); the round bases come with their coarser levels of
// detail (6, 8, 12 and 16 sides, those below the mesh's own).
namespace Primitives {
// Box with the given full size.
MeshPtr Box(const Vec3& size = Vec3(1));
// Sphere of the given radius (segments around, rings from pole to pole). Half as many rings as
// segments spaces the vertices alike both ways, so the outline seen from the side is as fine as
// the one seen from a pole (the one levels of detail are chosen by).
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 12);
// The upper half of a sphere of the given radius (its flat side at y = 0, open): rocks, mounds and
// hills half sunk into the ground draw no hidden half.
MeshPtr Dome(float radius = 0.5f, int segments = 24, int rings = 6);
// Capsule along y: total height includes both caps (height < 2·radius is taken as 2·radius).
MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 20, int capRings = 8);
// Closed cylinder along y of the given full height.
MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 20);
// Closed cone along y: base at -height/2, tip at +height/2.
MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 20);
// Flat square in the x-z plane facing +y.
MeshPtr Plane(float size = 10.0f);
// Flat square in the x-y plane facing -z (towards a camera looking along +z): quads, bars.
MeshPtr Quad(float width = 1.0f, float height = 1.0f);

// Unit meshes, kept for the whole run: radius 0.5 / size 1 / height 2.
MeshPtr UnitBox();
MeshPtr UnitSphere();
MeshPtr UnitDome();
MeshPtr UnitCapsule();
MeshPtr UnitCylinder();
MeshPtr UnitCone();
} // namespace Primitives

} // namespace engine
