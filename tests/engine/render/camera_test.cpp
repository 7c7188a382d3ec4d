// Cameras: projection, rays and which one renders.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"

using namespace engine;

// Both cameras keep the default depth, so one of them is always disabled while Active is asked;
// the answer never rests on how a tie is broken.
TEST(Camera, ProjectsWithPlusXToTheRightAndTheEnabledOneRenders) {
    Scene scene;
    GameObject* a = scene.CreateGameObject("A");
    a->transform().SetPosition(Vec3(0, 0, -10));
    auto* camA = a->AddComponent<Camera>();
    auto* camB = scene.CreateGameObject("B")->AddComponent<Camera>();
    camB->SetEnabled(false);
    EXPECT_EQ(Camera::Active(scene), camA);
    camA->SetEnabled(false);
    camB->SetEnabled(true);
    EXPECT_EQ(Camera::Active(scene), camB);

    // camA is disabled by now, yet it still projects: the conversions need only its pose and the
    // screen size. From z = -10 it looks along +z, so the world origin lands mid-screen (800 / 2,
    // 600 / 2), with its distance of 10 in z.
    const Vec3 centre = camA->WorldToScreenPoint(Vec3(0, 0, 0), 800, 600);
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(camA->WorldToScreenPoint(Vec3(1, 0, 0), 800, 600).x, 400);
    // Screen y grows downwards, so a point higher in the world has a smaller y.
    EXPECT_LT(camA->WorldToScreenPoint(Vec3(0, 1, 0), 800, 600).y, 300);  // up is up
    Vec3 origin, dir;
    camA->ScreenPointToRay(Vec2(400, 300), 800, 600, origin, dir);
    EXPECT_NEAR(dir.z, 1, 1e-4f);
}

// The active camera follows every way a camera comes and goes: depth, its object's activation,
// destruction (at once, before the object is deleted) and a camera added later.
TEST(Camera, ActiveFollowsDepthActivationAndDestruction) {
    Scene scene;
    auto* low = scene.CreateGameObject("Low")->AddComponent<Camera>();
    GameObject* highObject = scene.CreateGameObject("High");
    auto* high = highObject->AddComponent<Camera>();
    high->depth = 1;
    EXPECT_EQ(Camera::Active(scene), high);
    highObject->SetActive(false);
    EXPECT_EQ(Camera::Active(scene), low);
    highObject->SetActive(true);
    EXPECT_EQ(Camera::Active(scene), high);
    scene.Destroy(highObject);
    EXPECT_EQ(Camera::Active(scene), low);
    // The tick carries out the pending deletion, and the answer must stay the same across it.
    scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(Camera::Active(scene), low);
    auto* later = scene.CreateGameObject("Later")->AddComponent<Camera>();
    later->depth = 2;
    EXPECT_EQ(Camera::Active(scene), later);
    // One camera goes as a component, the other through its object; with none left Active gives
    // null.
    scene.Destroy(low);
    scene.Destroy(&later->gameObject());
    scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(Camera::Active(scene), nullptr);
}
