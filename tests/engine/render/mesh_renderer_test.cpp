// Mesh renderers: each instance of a template has a material of its own.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"

using namespace engine;

TEST(MeshRenderer, RecolouringOneInstanceOfATemplateLeavesTheOtherAlone) {
    Scene scene;
    TemplateBuilder stick = [](Scene& s) {
        GameObject* go = s.CreateGameObject("Stick");
        go->AddComponent<MeshRenderer>(Primitives::UnitCapsule(), Color(0.5f, 0.5f, 0.5f));
        return go;
    };
    auto* a = scene.Instantiate(stick)->GetComponent<MeshRenderer>();
    auto* b = scene.Instantiate(stick)->GetComponent<MeshRenderer>();
    ASSERT_EQ(a->mesh(), b->mesh());  // the mesh is shared ...
    a->material().color = Color(1, 0, 0);
    EXPECT_EQ(a->color(), Color(1, 0, 0));  // ... the material is not
    EXPECT_EQ(b->color(), Color(0.5f, 0.5f, 0.5f));
}
