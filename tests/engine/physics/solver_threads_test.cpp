// Islands solved on several threads: the same simulation, bit for bit, as on one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::BuildStickFigure;
using testing::MakeBox;
using testing::MakeGround;

// Restores one solver thread whatever a test leaves behind.
struct SolverThreads : ::testing::Test {
    void TearDown() override { PhysicsWorld::SetSolverThreads(1); }
};

// Stick figures far enough apart to be islands of their own (a few solver batches), boxes dropped
// on some of them so that contacts between bodies come and go; the state hash after every step.
std::vector<std::uint64_t> PlayFigures(int threads) {
    EXPECT_TRUE(PhysicsWorld::SetSolverThreads(threads));
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    MakeGround(scene);
    for (int i = 0; i < 40; ++i) {
        const Vec3 at(static_cast<float>(i % 8) * 3.0f - 12.0f, 0, static_cast<float>(i / 8) * 3.0f - 6.0f);
        BuildStickFigure(scene, at);
        if (i % 3 == 0) MakeBox(scene, "Crate", at + Vec3(0.1f, 2.5f + 0.1f * static_cast<float>(i % 5), 0), Vec3(0.4f), 3);
    }
    // A kinematic bar sweeping through the rows touches several islands (and batches) at once.
    GameObject* bar = MakeBox(scene, "Bar", Vec3(0, 0.6f, -9), Vec3(26, 0.2f, 0.2f), 5);
    bar->GetComponent<Rigidbody>()->SetIsKinematic(true);
    std::vector<std::uint64_t> hashes;
    for (int step = 0; step < 300; ++step) {
        bar->transform().SetPosition(Vec3(0, 0.6f, -9 + 0.05f * static_cast<float>(step)));
        world.Step(0.01f);
        hashes.push_back(world.StateHash());
    }
    return hashes;
}

TEST_F(SolverThreads, EveryStepIsTheSameOnOneTwoAndFourThreads) {
    const std::vector<std::uint64_t> one = PlayFigures(1);
    for (int threads : {2, 4}) {
        const std::vector<std::uint64_t> many = PlayFigures(threads);
        ASSERT_EQ(many.size(), one.size());
        for (size_t step = 0; step < one.size(); ++step)
            ASSERT_EQ(many[step], one[step]) << threads << " threads part from one at step " << step;
    }
}

TEST_F(SolverThreads, ACountBelowOneIsRefusedAndTheCountStays) {
    ASSERT_TRUE(PhysicsWorld::SetSolverThreads(3));
    EXPECT_FALSE(PhysicsWorld::SetSolverThreads(0));
    EXPECT_FALSE(PhysicsWorld::SetSolverThreads(-2));
    EXPECT_EQ(PhysicsWorld::solverThreads(), 3);
    ASSERT_TRUE(PhysicsWorld::SetSolverThreads(1));
    EXPECT_EQ(PhysicsWorld::solverThreads(), 1);
}

} // namespace
} // namespace engine
