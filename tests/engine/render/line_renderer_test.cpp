// Lines and trails: positions in either space, trail points that fade with time.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/line_renderer.h"

using namespace engine;

TEST(LineAndTrail, PositionsAndFadingPoints) {
    Scene scene;
    GameObject* go = scene.CreateGameObject("Line");
    go->transform().SetPosition(Vec3(10, 0, 0));
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(1, Vec3(1, 2, 3));
    line->SetPosition(7, Vec3(9));  // out of range: ignored
    EXPECT_EQ(line->GetPosition(1), Vec3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(7), Vec3(0));
    line->useWorldSpace = false;
    EXPECT_EQ(line->WorldPositions()[1], Vec3(11, 2, 3));

    auto* trail = scene.CreateGameObject("Trail")->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    for (int i = 0; i < 10; ++i) {
        trail->transform().SetPosition(Vec3(static_cast<float>(i), 0, 0));
        scene.Tick(1.0f / 60);
    }
    // Only the points of the last 0.1 s remain, oldest first.
    ASSERT_GE(trail->points().size(), 5u);
    EXPECT_LE(trail->points().size(), 8u);
    EXPECT_EQ(trail->points().back().position, Vec3(9, 0, 0));
    trail->emitting = false;
    for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60);
    EXPECT_TRUE(trail->points().empty());
}
