// Icons drawn on the CPU from an object's meshes.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/icon_renderer.h"
#include "engine/render/mesh_renderer.h"

using namespace engine;

namespace {
const std::uint8_t* At(const Texture& t, int x, int y) {
    return &t.pixels()[static_cast<size_t>((y * t.width() + x) * 4)];
}
} // namespace

TEST(IconRenderer, FitsTheModelShowsTheNearestSurfaceAndLeavesTheRestClear) {
    Scene scene;
    GameObject* root = scene.CreateGameObject("Model");
    // A wide red box with a green ball in front of its right half (nearer along the view).
    GameObject* box = scene.CreateGameObject("Box", &root->transform());
    box->AddComponent<MeshRenderer>(Primitives::Box(Vec3(4, 1, 1)), Color(1, 0, 0));
    GameObject* ball = scene.CreateGameObject("Ball", &root->transform());
    ball->transform().SetLocalPosition(Vec3(1.5f, 0, -1));
    ball->AddComponent<MeshRenderer>(Primitives::Sphere(0.4f), Color(0, 1, 0));

    IconOptions o;
    o.width = 64;
    o.height = 64;
    o.ambient = 1; // flat colours, to read them back
    const TexturePtr icon = RenderIcon(*root, o);
    ASSERT_EQ(icon->width(), 64);
    EXPECT_EQ(At(*icon, 2, 2)[3], 0) << "the corner is background";
    EXPECT_EQ(At(*icon, 32, 10)[3], 0) << "above the wide model is background";
    const std::uint8_t* left = At(*icon, 12, 32);
    EXPECT_GT(left[0], 200);
    EXPECT_EQ(left[3], 255);
    const std::uint8_t* front = At(*icon, 32 + 24, 32);
    EXPECT_GT(front[1], 200) << "the ball in front hides the box";
    EXPECT_LT(front[0], 50);
    // The model fills the width inside the margins.
    EXPECT_EQ(At(*icon, 6, 32)[3], 255); // the margin is 8% (5 pixels)
    EXPECT_EQ(At(*icon, 4, 32)[3], 0);

    box->SetActive(false);
    ball->SetActive(false);
    EXPECT_EQ(At(*RenderIcon(*root, o), 32, 32)[3], 0) << "inactive meshes are not drawn";
}
