// Meshes and the primitive shapes: closed, of the asked size, shared while held, levels of detail.
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

using namespace engine;

TEST(Primitives, AreConsistentClosedShapesOfTheRequestedSize) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"box", Primitives::Box(Vec3(2, 1, 4)), Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2)},
        {"sphere", Primitives::Sphere(0.5f), Vec3(-0.5f), Vec3(0.5f)},
        {"coarse sphere", Primitives::Sphere(0.5f, 6, 4), Vec3(-0.5f, -0.5f, -0.433f), Vec3(0.5f, 0.5f, 0.433f)},
        {"dome", Primitives::Dome(0.5f), Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0.5f, 0.5f)},
        {"capsule", Primitives::Capsule(0.25f, 2.0f), Vec3(-0.25f, -1, -0.25f), Vec3(0.25f, 1, 0.25f)},
        {"short capsule", Primitives::Capsule(0.5f, 0.2f), Vec3(-0.5f), Vec3(0.5f)},
        {"cylinder", Primitives::Cylinder(0.5f, 2.0f), Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
        {"cone", Primitives::Cone(0.5f, 1.0f), Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)},
        {"plane", Primitives::Plane(10), Vec3(-5, 0, -5), Vec3(5, 0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData& d = c.mesh->data();
        ASSERT_TRUE(d.IsConsistent());
        EXPECT_GT(d.triangles.size(), 0u);
        EXPECT_EQ(d.normals.size(), d.vertices.size());
        // No triangle is a line (the bands that close at a pole are fans); a capsule no longer than
        // it is wide keeps its middle band, of no height, as every capsule has one.
        for (size_t t = 0; t + 2 < d.triangles.size() && std::string(c.name) != "short capsule"; t += 3) {
            const Vec3 a = d.vertices[d.triangles[t]], b = d.vertices[d.triangles[t + 1]];
            const Vec3 third = d.vertices[d.triangles[t + 2]];
            EXPECT_GT(glm::length(glm::cross(b - a, third - a)), 1e-6f) << "triangle " << t / 3;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.mesh->boundsMin()[k], c.min[k], 1e-3f);
            EXPECT_NEAR(c.mesh->boundsMax()[k], c.max[k], 1e-3f);
        }
        // Normals point away from the centre (outward) on the closed shapes.
        if (std::string(c.name) == "plane") continue;
        for (size_t i = 0; i < d.vertices.size(); ++i) {
            const bool atCentre = glm::length(d.vertices[i]) <= 1e-3f;
            EXPECT_TRUE(atCentre || glm::dot(d.normals[i], d.vertices[i]) >= -1e-4f) << "vertex " << i;
        }
    }
}

// The same primitive asked for twice is one mesh while it is held; other sizes are other meshes.
TEST(Primitives, TheSameSizesShareOneMeshWhileItIsHeld) {
    MeshPtr a = Primitives::Capsule(0.05f, 0.3f);
    EXPECT_EQ(Primitives::Capsule(0.05f, 0.3f), a);
    EXPECT_NE(Primitives::Capsule(0.05f, 0.31f), a);
    EXPECT_NE(Primitives::Capsule(0.05f, 0.3f, 12), a);
    EXPECT_NE(Primitives::Sphere(0.05f), Primitives::Sphere(0.06f));
    EXPECT_NE(Primitives::Cylinder(0.05f, 0.3f), Primitives::Cone(0.05f, 0.3f));
    const std::weak_ptr<Mesh> held = a;
    a.reset();
    EXPECT_TRUE(held.expired());  // nobody holds it: the table keeps it no longer
    EXPECT_TRUE(Primitives::Capsule(0.05f, 0.3f)->data().IsConsistent());
}

// A primitive drawn as its base (the base's halves moved apart by the stretch, then scaled) is
// the primitive itself: every vertex lands where the primitive's own vertex is.
TEST(Primitives, DrawnAsTheirBaseTheyAreThemselves) {
    const MeshPtr cases[] = {Primitives::Box(Vec3(2, 0.5f, 3)),      Primitives::Sphere(0.17f),
                             Primitives::Capsule(0.045f, 0.4f),      Primitives::Capsule(0.5f, 0.2f),
                             Primitives::Capsule(0.5f, 2.0f, 12, 4), Primitives::Cylinder(0.3f, 0.6f),
                             Primitives::Cone(0.4f, 1.8f),           Primitives::Dome(0.8f)};
    for (const MeshPtr& m : cases) {
        const Mesh::Form& form = m->form();
        ASSERT_TRUE(form.base);
        const MeshData& own = m->data();
        const MeshData& base = form.base->data();
        ASSERT_EQ(base.vertices.size(), own.vertices.size());
        for (size_t i = 0; i < own.vertices.size(); ++i) {
            Vec3 p = base.vertices[i];
            p.y += (p.y > 0 ? 1.0f : p.y < 0 ? -1.0f : 0.0f) * form.stretch;
            p *= form.scale;
            ASSERT_NEAR(glm::length(p - own.vertices[i]), 0.0f, 1e-5f) << "vertex " << i;
        }
        // Sizes share the base, and the base has no base of its own.
        EXPECT_FALSE(form.base->form().base);
    }
    EXPECT_EQ(Primitives::Capsule(0.045f, 0.4f)->form().base, Primitives::Capsule(0.1f, 0.3f)->form().base);
    EXPECT_EQ(Primitives::Sphere(0.17f)->form().base, Primitives::UnitSphere());
    EXPECT_FALSE(Primitives::Sphere(0.0f)->form().base);  // a degenerate size draws itself
}

// Round bases carry coarser levels, coarsest first, each a closed shape of its own sides.
TEST(Primitives, RoundBasesHaveCoarserLevelsOfDetail) {
    const MeshPtr sphere = Primitives::UnitSphere(), box = Primitives::UnitBox();
    EXPECT_EQ(sphere->segments(), 24);
    std::vector<int> sides;
    size_t previous = 0;
    for (const Mesh::Level& level : sphere->levels()) {
        sides.push_back(level.segments);
        EXPECT_TRUE(level.mesh->data().IsConsistent());
        EXPECT_GT(level.mesh->data().triangles.size(), previous);
        previous = level.mesh->data().triangles.size();
    }
    EXPECT_EQ(sides, (std::vector<int>{6, 8, 12, 16}));
    EXPECT_LT(previous, sphere->data().triangles.size());
    EXPECT_EQ(Primitives::Capsule(0.5f, 2.0f, 8, 2)->form().base->levels().size(), 1u);  // only 6 is below 8
    EXPECT_TRUE(box->levels().empty());
}

TEST(Mesh, ComputesMissingNormalsAndCountsChanges) {
    MeshData d;
    d.vertices = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    d.triangles = {0, 2, 1};
    Mesh mesh(d);
    ASSERT_EQ(mesh.data().normals.size(), 3u);
    EXPECT_NEAR(mesh.data().normals[0].y, 1.0f, 1e-5f);
    const auto v = mesh.version();
    mesh.SetData(d);
    EXPECT_GT(mesh.version(), v);
}
