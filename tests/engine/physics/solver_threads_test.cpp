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

enum class Layout { Apart, Crowd };

// Stick figures with boxes dropped on some of them, so that contacts between bodies come and go,
// and a kinematic bar sweeping through, touching several islands (and batches) at once; the state
// hash after every step. Apart: far enough apart to be islands of their own (a few solver
// batches). Crowd: shoulder to shoulder, one island too large to solve whole, so it is split.
std::vector<std::uint64_t> PlayFigures(Layout layout, int threads) {
    EXPECT_TRUE(PhysicsWorld::SetSolverThreads(threads));
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    MakeGround(scene);
    const bool crowd = layout == Layout::Crowd;
    const int figures = crowd ? 16 : 40;
    for (int i = 0; i < figures; ++i) {
        const Vec3 at =
            crowd ? Vec3(static_cast<float>(i % 8) * 0.5f - 2.0f, 0, static_cast<float>(i / 8) * 0.4f)
                  : Vec3(static_cast<float>(i % 8) * 3.0f - 12.0f, 0, static_cast<float>(i / 8) * 3.0f - 6.0f);
        BuildStickFigure(scene, at);
        if (i % 3 == 0)
            MakeBox(scene, "Crate", at + Vec3(0.1f, 2.5f + 0.1f * static_cast<float>(i % 5), 0), Vec3(0.4f), 3);
    }
    GameObject* bar = MakeBox(scene, "Bar", Vec3(0, 0.6f, -9), Vec3(26, 0.2f, 0.2f), 5);
    bar->GetComponent<Rigidbody>()->SetIsKinematic(true);
    std::vector<std::uint64_t> hashes;
    for (int step = 0; step < 300; ++step) {
        bar->transform().SetPosition(Vec3(0, 0.6f, -9 + 0.05f * static_cast<float>(step)));
        world.Step(0.01f);
        hashes.push_back(world.StateHash());
    }
    EXPECT_EQ(world.splitSteps() > 0, crowd);
    return hashes;
}

TEST_F(SolverThreads, EveryStepIsTheSameOnOneTwoAndFourThreads) {
    for (Layout layout : {Layout::Apart, Layout::Crowd}) {
        const char* name = layout == Layout::Crowd ? "crowd" : "figures apart";
        const std::vector<std::uint64_t> one = PlayFigures(layout, 1);
        // Run to run too: a race between threads shows as a difference now and then.
        for (int threads : {2, 4, 4, 4}) {
            const std::vector<std::uint64_t> many = PlayFigures(layout, threads);
            ASSERT_EQ(many.size(), one.size());
            for (size_t step = 0; step < one.size(); ++step)
                ASSERT_EQ(many[step], one[step])
                    << name << ": " << threads << " threads part from one at step " << step;
        }
    }
}

// A crowd too large for one island is solved as several, none over the limit, each holding whole
// figures (a jointed body is never solved apart from its joint's other body), and every body in
// exactly one of them.
TEST_F(SolverThreads, ACrowdIsSplitIntoIslandsOfWholeFigures) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    MakeGround(scene);
    std::vector<testing::StickFigure> crowd;
    for (int i = 0; i < 16; ++i)
        crowd.push_back(BuildStickFigure(
            scene, Vec3(static_cast<float>(i % 8) * 0.5f - 2.0f, 0, static_cast<float>(i / 8) * 0.4f)));
    for (int step = 0; step < 5; ++step) {
        world.Step(0.01f);
        ASSERT_EQ(world.splitSteps(), static_cast<std::uint64_t>(step) + 1);
        const std::vector<int> sizes = world.IslandSizes();
        ASSERT_GE(sizes.size(), 3u) << "step " << step;
        for (int n : sizes) EXPECT_LE(n, 96) << "step " << step;
        for (size_t f = 0; f < crowd.size(); ++f) {
            const int island = world.IslandOf(*crowd[f].bodies[0]);
            ASSERT_GE(island, 0);
            for (Rigidbody* b : crowd[f].bodies)
                EXPECT_EQ(world.IslandOf(*b), island) << "figure " << f << ", step " << step;
        }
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
